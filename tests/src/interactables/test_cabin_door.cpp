#include "interactables/homestead_fixture.h"

#include "interactables/cabin_door.h"

#include <godot_cpp/classes/physics_direct_space_state3d.hpp>
#include <godot_cpp/classes/physics_ray_query_parameters3d.hpp>
#include <godot_cpp/classes/world3d.hpp>
#include <godot_cpp/core/math.hpp>

using namespace godot;

class CabinDoorTest : public HomesteadTest {
protected:
	CabinDoor *door = nullptr;

	// Frames of 1/60 s until the leaf rests.
	void settle() {
		for (int i = 0; i < 40 && door->hinge.open_progress != door->hinge.open_amount; i++) {
			step();
		}
	}
	float leaf_angle() const { return door->hinge.pivot->get_rotation().y; }
	bool ray_blocked(const Vector3 &p_from, const Vector3 &p_to) {
		Ref<World3D> world = door->get_world_3d();
		return !world->get_direct_space_state()->intersect_ray(PhysicsRayQueryParameters3D::create(p_from, p_to)).is_empty();
	}
};

TEST_F(CabinDoorTest, SwingsAwayFromThePlayerAtThreePerSecond) {
	// A door turned a quarter about y: its local +z is world +x.
	struct Case {
		Vector3 player;
		float sign;
	};
	const Case cases[] = {
		{ Vector3(12, 1, 8), 1.0f },
		{ Vector3(8, 1, 8), -1.0f },
		// Exactly in the door plane.
		{ Vector3(10, 1, 3), -1.0f },
	};
	for (const Case &c : cases) {
		door = add<CabinDoor>("CabinDoor", Vector3(10, 0, 8));
		door->set_rotation(Vector3(0, float(Math_PI) * 0.5f, 0));
		door->interact(c.player);
		EXPECT_EQ(door->swing_sign, c.sign) << c.player.x;
		EXPECT_EQ(door->get_prompt(), String::utf8("按 E 关门"));
		step(10);
		EXPECT_NEAR(door->hinge.open_progress, 0.5f, 1e-5f);
		EXPECT_NEAR(leaf_angle(), 0.96f * c.sign, 1e-5f);
		settle();
		EXPECT_NEAR(leaf_angle(), 1.92f * c.sign, 1e-5f);
		// The leaf's middle has turned toward the side away from the player.
		const Vector3 panel = Object::cast_to<Node3D>(door->get_node_or_null(NodePath("Pivot/Panel")))->get_global_position();
		EXPECT_LT((panel.x - 10.0f) * c.sign, 0.0f) << c.player.x;
		door->queue_free();
		step();
	}
}

TEST_F(CabinDoorTest, ClosingRetracesTheArcAndPressesReverseMidSwing) {
	door = add<CabinDoor>("CabinDoor");
	door->interact(Vector3(0, 1, 2));
	settle();
	// Closing from the other side keeps the side it opened to.
	door->interact(Vector3(0, 1, -2));
	EXPECT_EQ(door->swing_sign, 1.0f);
	EXPECT_EQ(door->get_prompt(), String::utf8("按 E 开门"));
	step(5);
	EXPECT_GT(leaf_angle(), 0.0f);
	const float closing_progress = door->hinge.open_progress;
	// Reopened from the same side mid-swing: it turns back from where it is.
	door->interact(Vector3(0, 1, 2));
	step(1);
	EXPECT_NEAR(door->hinge.open_progress, closing_progress + 0.05f, 1e-5f);
	door->interact(Vector3(0, 1, 2));
	step(3);
	// Reopened from the other side: the mirrored angle at once, then open from there.
	const float progress = door->hinge.open_progress;
	door->interact(Vector3(0, 1, -2));
	EXPECT_EQ(door->swing_sign, -1.0f);
	step(1);
	EXPECT_NEAR(door->hinge.open_progress, progress + 0.05f, 1e-5f);
	EXPECT_LT(leaf_angle(), 0.0f);
}

TEST_F(CabinDoorTest, RestoresPoseTheLeafWithoutASwing) {
	struct Case {
		bool open;
		int sign;
		float swing_sign;
		float angle;
	};
	// In order on one door: the sign 0 keeps the side last recorded (+1 on a fresh door).
	const Case cases[] = {
		{ true, 0, 1.0f, 1.92f },
		{ true, -1, -1.0f, -1.92f },
		{ false, 1, -1.0f, 0.0f },
		{ true, 0, -1.0f, -1.92f },
		{ true, 7, 1.0f, 1.92f },
	};
	door = add<CabinDoor>("CabinDoor");
	for (const Case &c : cases) {
		door->set_open_state(c.open, c.sign);
		EXPECT_EQ(door->is_open(), c.open);
		EXPECT_EQ(door->swing_sign, c.swing_sign);
		EXPECT_FLOAT_EQ(door->hinge.open_progress, c.open ? 1.0f : 0.0f);
		EXPECT_NEAR(leaf_angle(), c.angle, 1e-5f);
		step(1);
		EXPECT_NEAR(leaf_angle(), c.angle, 1e-5f);
	}
	// Restored before it was built, the door is posed when it becomes ready.
	CabinDoor *early = memnew(CabinDoor);
	early->set_open_state(true, -1);
	scene_root()->add_child(early);
	EXPECT_NEAR(early->hinge.pivot->get_rotation().y, -1.92f, 1e-5f);
	EXPECT_EQ(early->get_prompt(), String::utf8("按 E 关门"));
}

TEST_F(CabinDoorTest, OnlyTheLeafBlocksTheDoorwayAndItMovesWithTheSwing) {
	door = add<CabinDoor>("CabinDoor", Vector3(4, 0, 0));
	ASSERT_NE(door->get_node_or_null(NodePath("Pivot/Panel/Collision")), nullptr);
	const Vector3 outside(4.2f, 1.25f, 2.0f);
	const Vector3 inside(4.2f, 1.25f, -2.0f);
	EXPECT_TRUE(ray_blocked(outside, inside));
	// The jambs have no collision: a ray through a jamb passes.
	EXPECT_FALSE(ray_blocked(Vector3(4.61f, 1.0f, 2.0f), Vector3(4.61f, 1.0f, -2.0f)));
	door->interact(outside);
	settle();
	EXPECT_FALSE(ray_blocked(outside, inside));
	door->interact(outside);
	settle();
	EXPECT_TRUE(ray_blocked(outside, inside));
}
