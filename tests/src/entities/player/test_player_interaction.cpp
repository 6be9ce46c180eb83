#include "entities/player_fixture.h"
#include "interactables/interactable.h"

#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>
#include <functional>

using namespace godot;

namespace godot {

// A usable object that counts its uses; reach, sight and prompt are set by the test.
class ProbeLamp : public Interactable {
	GDCLASS(ProbeLamp, Interactable)

protected:
	static void _bind_methods() {}

public:
	float reach = 3.0f;
	bool needs_sight = true;
	String prompt = String::utf8("按 E 点灯");
	int uses = 0;
	Vector3 used_from;

	String get_prompt() const override { return prompt; }
	float get_interact_distance() const override { return reach; }
	bool requires_line_of_sight() const override { return needs_sight; }
	void interact(const Vector3 &p_player_pos) override {
		used_from = p_player_pos;
		uses++;
	}
};

} // namespace godot

class PlayerInteractionTest : public PlayerTest {
protected:
	void SetUp() override {
		PlayerTest::SetUp();
		static bool registered = false;
		if (!registered) {
			registered = true;
			ClassDB::register_class<ProbeLamp>();
		}
		add_floor(0, 0, 0);
		add_player(Vector3(0, 0, 0));
		step(2);
	}

	ProbeLamp *add_lamp(const Vector3 &p_position) {
		ProbeLamp *lamp = memnew(ProbeLamp);
		lamp->set_position(p_position);
		scene_root()->add_child(lamp);
		lamp->add_to_group("interactables");
		return lamp;
	}
	void tap_e() {
		press(KEY_E);
		step(1);
		press(KEY_E, false);
		step(1);
	}
};

TEST_F(PlayerInteractionTest, NearestInReachShowsItsPromptAndRing) {
	ProbeLamp *far = add_lamp(Vector3(0, 1.25f, -2.5f));
	ProbeLamp *near = add_lamp(Vector3(1.5f, 1.25f, 0));
	ProbeLamp *out_of_reach = add_lamp(Vector3(0, 0, 4));
	out_of_reach->reach = 3.9f;
	step(1);
	EXPECT_EQ(player->interact_target, near);
	ASSERT_NE(player->prompt_label, nullptr);
	EXPECT_TRUE(player->prompt_label->is_visible());
	EXPECT_EQ(player->prompt_label->get_text(), String::utf8("按 E 点灯"));
	EXPECT_EQ(player->prompt_label->get_global_position(), Vector3(1.5f, 2.1f, 0));
	EXPECT_TRUE(player->target_ring->is_visible());
	EXPECT_EQ(player->target_ring->get_global_position(), Vector3(1.5f, 1.31f, 0));

	// The prompt follows the object's own text from frame to frame.
	near->prompt = String::utf8("按 E 熄灯");
	step(1);
	EXPECT_EQ(player->prompt_label->get_text(), String::utf8("按 E 熄灯"));

	// Gone from the group, the other one takes over; out of reach of everything, nothing shows.
	near->remove_from_group("interactables");
	step(1);
	EXPECT_EQ(player->interact_target, far);
	far->remove_from_group("interactables");
	step(1);
	EXPECT_EQ(player->interact_target, nullptr);
	EXPECT_FALSE(player->prompt_label->is_visible());
	EXPECT_FALSE(player->target_ring->is_visible());
	// Exactly at its reach an object counts.
	out_of_reach->reach = 4.0f;
	step(1);
	EXPECT_EQ(player->interact_target, out_of_reach);
}

TEST_F(PlayerInteractionTest, AWallHidesAnObjectOnlyWhenItIsMoreThan028MetresShort) {
	// Eye at (0, 1.25, 0); the lamp 2 m ahead at eye height.
	ProbeLamp *lamp = add_lamp(Vector3(0, 1.25f, -2.0f));
	struct Case {
		float gap;
		bool hidden;
	};
	const Case cases[] = { { 0.2f, false }, { 0.3f, true }, { 0.5f, true } };
	for (const Case &c : cases) {
		StaticBody3D *wall = add_box(Vector3(0, 1.25f, -2.0f + c.gap - 0.05f), Vector3(3, 3, 0.1f));
		step(1);
		EXPECT_EQ(player->interact_target == lamp, !c.hidden) << c.gap;
		// An object that needs no sight is found through the wall.
		lamp->needs_sight = false;
		step(1);
		EXPECT_EQ(player->interact_target, lamp) << c.gap;
		lamp->needs_sight = true;
		scene_root()->remove_child(wall);
		memdelete(wall);
		step(1);
	}
}

TEST_F(PlayerInteractionTest, OnePressOneUseAndTheCooldownSwallowsPresses) {
	ProbeLamp *lamp = add_lamp(Vector3(1, 0.5f, 0));
	press(KEY_E);
	step(1);
	EXPECT_EQ(lamp->uses, 1);
	EXPECT_EQ(lamp->used_from, player->get_global_position());
	EXPECT_DOUBLE_EQ(player->interact_nod_time, 0.5);
	// Held, it does not repeat.
	step(20);
	EXPECT_EQ(lamp->uses, 1);
	press(KEY_E, false);
	step(1);
	tap_e();
	EXPECT_EQ(lamp->uses, 2);

	// A seat let the player go: the releasing press and any press in the next 0.4 s do nothing.
	player->interact_cooldown = 0.4f;
	step(3);
	tap_e();
	EXPECT_EQ(lamp->uses, 2);
	// Held through the end of the cooldown, the key does not act either.
	press(KEY_E);
	step(30);
	EXPECT_FLOAT_EQ(player->interact_cooldown, 0.0f);
	EXPECT_EQ(lamp->uses, 2);
	press(KEY_E, false);
	step(1);
	tap_e();
	EXPECT_EQ(lamp->uses, 3);
}

TEST_F(PlayerInteractionTest, HoldingEIntoReachDoesNotUseAndSeatsHideThePrompt) {
	press(KEY_E);
	step(2);
	ProbeLamp *lamp = add_lamp(Vector3(1, 0.5f, 0));
	step(5);
	EXPECT_EQ(player->interact_target, lamp);
	EXPECT_EQ(lamp->uses, 0);
	press(KEY_E, false);
	step(1);

	player->is_sitting = true;
	player->seat_position = Vector3(0, 0, 0);
	step(1);
	EXPECT_FALSE(player->prompt_label->is_visible());
	EXPECT_FALSE(player->target_ring->is_visible());
	EXPECT_EQ(player->interact_target, lamp);
	// The press that stands the player up belongs to the seat.
	press(KEY_E);
	step(1);
	player->is_sitting = false;
	step(1);
	EXPECT_EQ(lamp->uses, 0);
	// Back in free movement the ring returns at once, the prompt only with a new target.
	EXPECT_TRUE(player->target_ring->is_visible());
	EXPECT_FALSE(player->prompt_label->is_visible());
}

TEST_F(PlayerInteractionTest, CameraComesOverTheShoulderAtAWallJustBehindThePivot) {
	Camera3D *camera = player->camera;
	ASSERT_NE(camera, nullptr);
	EXPECT_TRUE(camera->is_set_as_top_level());
	step(1);
	const Vector3 pivot = player->camera_pivot;
	EXPECT_NEAR(pivot.y, 1.55f, 1e-4f);
	// Unblocked, the camera orbits 5.5 m out at pitch 0.47 on the +z side.
	const Vector3 open = camera->get_global_position() - pivot;
	EXPECT_NEAR(open.y, 5.5f * std::sin(0.47f), 1e-3f);
	EXPECT_NEAR(open.z, 5.5f * std::cos(0.47f), 1e-3f);

	// A wall 0.3 m behind the pivot: 0.4 m above it and 0.35 m towards the wall. The wall starts above
	// the capsule's top so the body is not pushed out of it.
	StaticBody3D *wall = add_box(Vector3(0, 1.68f + 1.5f, 0.3f + 0.5f), Vector3(6, 3, 1));
	step(1);
	const Vector3 n = Vector3(0, std::sin(0.47f), std::cos(0.47f));
	const Vector3 expected = player->camera_pivot + Vector3(0, 0.4f, 0) + n * 0.35f;
	EXPECT_TRUE(camera->get_global_position().is_equal_approx(expected)) << camera->get_global_position().z;

	// Further back, the camera stops 0.2 m in front of it.
	wall->queue_free();
	add_box(Vector3(0, 1.55f, 2.0f + 0.5f), Vector3(20, 20, 1));
	step(2);
	const float reach = 2.0f / std::cos(0.47f) - 0.2f;
	EXPECT_NEAR((camera->get_global_position() - player->camera_pivot).length(), reach, 1e-3f);
}

TEST_F(PlayerInteractionTest, CameraPitchClampsAndZoomNeedsTheCapturedMouse) {
	standin::input_mouse_motion(0, 100000);
	step(1);
	EXPECT_DOUBLE_EQ(player->camera_pitch, 1.25);
	standin::input_mouse_motion(0, -100000);
	step(1);
	EXPECT_DOUBLE_EQ(player->camera_pitch, -0.5);
	standin::input_mouse_motion(100, 0);
	step(1);
	EXPECT_NEAR(player->camera_yaw, -100 * 0.0032, 1e-9);
	// Released mouse: motion is ignored until a left click captures it again.
	player->mouse_captured = false;
	standin::input_mouse_motion(100, 0);
	step(1);
	EXPECT_NEAR(player->camera_yaw, -100 * 0.0032, 1e-9);
	standin::input_mouse_button(MOUSE_BUTTON_LEFT, true);
	step(1);
	EXPECT_TRUE(player->mouse_captured);
	EXPECT_EQ(standin::mouse_mode(), int(Input::MOUSE_MODE_CAPTURED));
}

TEST_F(PlayerInteractionTest, WheelNotchesZoomWithinTheLimitsOfTheMode) {
	standin::input_wheel(MOUSE_BUTTON_WHEEL_DOWN, 2);
	step(1);
	EXPECT_NEAR(player->camera_zoom, 6.7, 1e-9);
	standin::input_wheel(MOUSE_BUTTON_WHEEL_DOWN, 5);
	step(1);
	EXPECT_DOUBLE_EQ(player->camera_zoom, 9.0);
	// A zoom beyond the limits stays until the next notch: from photo mode's 15, down gives 9, up 14.4.
	player->camera_zoom = 15.0;
	step(1);
	EXPECT_DOUBLE_EQ(player->camera_zoom, 15.0);
	standin::input_wheel(MOUSE_BUTTON_WHEEL_DOWN);
	step(1);
	EXPECT_DOUBLE_EQ(player->camera_zoom, 9.0);
	player->camera_zoom = 15.0;
	standin::input_wheel(MOUSE_BUTTON_WHEEL_UP);
	step(1);
	EXPECT_NEAR(player->camera_zoom, 14.4, 1e-9);
	// Without the captured mouse the wheel does nothing, and the notches are not kept for later.
	player->mouse_captured = false;
	standin::input_wheel(MOUSE_BUTTON_WHEEL_UP, 3);
	step(1);
	player->mouse_captured = true;
	step(1);
	EXPECT_NEAR(player->camera_zoom, 14.4, 1e-9);
}

TEST_F(PlayerInteractionTest, OfEquallyNearObjectsTheOneTheGroupListsFirstWins) {
	// Three lamps at one point, so only their order in the group (the tree's order) tells them apart.
	ProbeLamp *lamps[] = { add_lamp(Vector3(1, 1.25f, 0)), add_lamp(Vector3(1, 1.25f, 0)), add_lamp(Vector3(1, 1.25f, 0)) };
	step(1);
	EXPECT_EQ(player->interact_target, lamps[0]);
	// Each brought to the front of the tree in turn is listed first, and taken.
	for (int order : { 2, 1, 0, 1 }) {
		scene_root()->move_child(lamps[order], 0);
		step(1);
		EXPECT_EQ(player->interact_target, lamps[order]) << order;
	}
	// Out of the group the first is passed over; a nearer one later in the tree beats them all.
	lamps[1]->remove_from_group("interactables");
	step(1);
	EXPECT_EQ(player->interact_target, lamps[0]);
	ProbeLamp *nearer = add_lamp(Vector3(0.9f, 1.25f, 0));
	step(1);
	EXPECT_EQ(player->interact_target, nearer);
}

TEST_F(PlayerInteractionTest, JoiningOrLeavingTheGroupOrTheTreeCountsFromTheNextFrame) {
	ProbeLamp *lamp = memnew(ProbeLamp);
	lamp->set_position(Vector3(1, 0.5f, 0));
	struct Case {
		const char *what;
		std::function<void()> act;
		bool target;
	};
	const Case cases[] = {
		{ "inside the tree, not in the group", [&] { scene_root()->add_child(lamp); }, false },
		{ "joins the group", [&] { lamp->add_to_group("interactables"); }, true },
		{ "leaves the tree", [&] { scene_root()->remove_child(lamp); }, false },
		{ "back in the tree, still in the group", [&] { scene_root()->add_child(lamp); }, true },
		{ "leaves the group", [&] { lamp->remove_from_group("interactables"); }, false },
		{ "joins again", [&] { lamp->add_to_group("interactables"); }, true },
	};
	for (const Case &c : cases) {
		c.act();
		step(1);
		EXPECT_EQ(player->interact_target, c.target ? lamp : nullptr) << c.what;
	}
	lamp->queue_free();
	step(2);
	EXPECT_EQ(player->interact_target, nullptr);
}

TEST_F(PlayerInteractionTest, EachObjectIsTestedOnItsOwnLineOfSight) {
	// Eye at (0, 1.25, 0). A wall hides the nearer lamp ahead; the farther one to the side is in view.
	// Whichever of them the scan meets first, the other's ray goes to its own point.
	add_box(Vector3(0, 1.25f, -1.0f), Vector3(1, 3, 0.1f));
	struct Case {
		const char *what;
		bool hidden_first;
	};
	const Case cases[] = { { "hidden one met first", true }, { "visible one met first", false } };
	for (const Case &c : cases) {
		ProbeLamp *hidden = nullptr;
		ProbeLamp *visible = nullptr;
		if (c.hidden_first) {
			hidden = add_lamp(Vector3(0, 1.25f, -2.0f));
			visible = add_lamp(Vector3(2.5f, 1.25f, 0));
		} else {
			visible = add_lamp(Vector3(2.5f, 1.25f, 0));
			hidden = add_lamp(Vector3(0, 1.25f, -2.0f));
		}
		step(1);
		EXPECT_EQ(player->interact_target, visible) << c.what;
		scene_root()->remove_child(hidden);
		scene_root()->remove_child(visible);
		memdelete(hidden);
		memdelete(visible);
	}
}

TEST_F(PlayerInteractionTest, SightRaysStartAtTheEyeWhateverTheCameraCastBefore) {
	// The camera's ray starts at the pivot, 0.3 m above the eye. A slab over the eye line, halfway to a
	// lamp at eye height, is crossed by a line from the pivot but not by one from the eye.
	ProbeLamp *lamp = add_lamp(Vector3(0, 1.25f, -2.0f));
	add_box(Vector3(0, 1.55f, -1.0f), Vector3(1, 0.3f, 0.1f));
	for (int frame = 0; frame < 3; frame++) {
		step(1);
		EXPECT_EQ(player->interact_target, lamp) << frame;
	}
}
