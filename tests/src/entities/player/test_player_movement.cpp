/*
 * Drives the player with simulated keys and pads and checks the resulting motion: walking,
 * jumping, falling, swimming, skating, and the poses that hold the body still. The usual course is
 * to lay a floor, add the player, step a few ticks to settle, then press, step and measure. A key
 * stays down until it is released, so tests release it before pressing it again, and some leave it
 * held on purpose. Expected numbers are derived from the walk speed of 6 m/s, the jump velocity of
 * 8.2 m/s, gravity of 30 m/s² and the tick length. Lake tests use the fixture that also provides
 * terrain and sky.
 */
#include "entities/player_fixture.h"
#include "props/rowboat.h"
#include "world/ice_surface.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>
#include <vector>

using namespace godot;

// Physics runs at 60 ticks a second; one tick of a 6 m/s walk is 0.1 m.
constexpr float TICK = 1.0f / 60.0f;

TEST_F(PlayerTest, WalkingForwardTwoSecondsCoversTheWalkSpeed) {
	add_floor(0, -28, 0);
	add_player(Vector3(0, 0, -28));
	step(5);
	const Vector3 start = player->get_global_position();
	press(KEY_W);
	// 120 ticks of 0.1 m make 12 m; the tolerance of 0.15 m allows for one tick more or less.
	step(120);
	const Vector3 end = player->get_global_position();
	// W walks away from the camera, which looks along -z at yaw 0.
	EXPECT_NEAR(start.z - end.z, 2.0f * 6.0f, 0.15f);
	EXPECT_NEAR(end.x, start.x, 1e-3f);
	EXPECT_NEAR(end.y, 0.0f, 0.02f);
	EXPECT_NEAR(planar_speed(), 6.0f, 1e-3f);
	EXPECT_NEAR(player->facing.z, -1.0f, 1e-5f);
}

TEST_F(PlayerTest, DiagonalKeysAreNormalisedAndTheStickIsNot) {
	add_floor(0, -28, 0);
	add_player(Vector3(0, 0, -28));
	step(2);
	press(KEY_W);
	press(KEY_D);
	step(3);
	// Without normalising, W and D together would give 6 · √2 = 8.49 m/s.
	EXPECT_NEAR(planar_speed(), 6.0f, 1e-3f);
	// The keys must be up before the stick is measured, or they would still drive the player.
	press(KEY_W, false);
	press(KEY_D, false);
	standin::input_joy_connect(0);
	standin::input_joy_axis(0, JOY_AXIS_LEFT_Y, -0.61f);
	step(3);
	// Halfway out of the dead zone walks at half speed.
	EXPECT_NEAR(planar_speed(), 6.0f * (0.61f - 0.22f) / 0.78f, 1e-3f);
}

TEST_F(PlayerTest, JumpReachesTheHeightOfItsVelocityAndTheDoubleJumpAddsItsImpulse) {
	add_floor(0, -28, 0);
	add_player(Vector3(0, 0, -28));
	step(5);
	ASSERT_TRUE(player->is_on_floor());
	press(KEY_SPACE);
	step(1);
	EXPECT_EQ(player->jump_count, 1);
	// Released at once, so that the climb measured below comes from a single jump.
	press(KEY_SPACE, false);
	float peak = 0.0f;
	for (int i = 0; i < 40; i++) {
		step(1);
		peak = std::max(peak, player->get_global_position().y);
	}
	// v²/2g = 1.12 m. The ticks overshoot it: the climb is summed before gravity acts in each tick, and
	// the floor within the safe margin still counts in the tick after the take-off.
	const float ideal = 8.2f * 8.2f / (2.0f * 30.0f);
	// The margin is two ticks of climb at take-off speed, 2 · 8.2 / 60 = 0.27 m.
	EXPECT_NEAR(peak, ideal, 2.0f * 8.2f * TICK);
	EXPECT_GT(peak, ideal);

	// Land, jump, and jump again at the top.
	step(60);
	ASSERT_TRUE(player->is_on_floor());
	press(KEY_SPACE);
	step(1);
	press(KEY_SPACE, false);
	// Gravity takes 0.5 m/s a tick, so 16 ticks after the take-off the 8.2 m/s are nearly used up
	// and the player is close to the top.
	step(16);
	press(KEY_SPACE);
	step(1);
	EXPECT_EQ(player->jump_count, 2);
	EXPECT_TRUE(player->flip);
	// 0.95 · 8.2 = 7.79, read in the tick of the press, before gravity has taken anything off it.
	EXPECT_NEAR(player->get_velocity().y, 7.79f, 1e-4f);
	press(KEY_SPACE, false);
	step(1);
	// A third press in the air does nothing.
	press(KEY_SPACE);
	step(1);
	EXPECT_EQ(player->jump_count, 2);
	// Two ticks after the double jump about 6.79 m/s is left, under the limit of 7.29. Another
	// jump would have put the speed back to 7.79.
	EXPECT_LT(player->get_velocity().y, 7.79f - 30.0f * TICK);
}

TEST_F(PlayerTest, WalkingOffAnEdgeLeavesOnlyTheDoubleJump) {
	// The top of the box is at y = 0 and its edge 1 m ahead of the player; 20 ticks of walking
	// cover about 2 m, well past it.
	add_box(Vector3(0, -0.5f, -28), Vector3(2, 1, 2));
	add_player(Vector3(0, 0, -28));
	step(3);
	press(KEY_W);
	step(20);
	ASSERT_FALSE(player->is_on_floor());
	// Leaving the ground without jumping counts as the first jump, so one press is left.
	EXPECT_EQ(player->jump_count, 1);
	press(KEY_SPACE);
	step(1);
	EXPECT_EQ(player->jump_count, 2);
	EXPECT_NEAR(player->get_velocity().y, 0.95f * 8.2f, 1e-4f);
	// With a direction held the double jump sets the horizontal speed to 1.15·s.
	EXPECT_NEAR(planar_speed(), 1.15f * 6.0f, 1e-3f);
}

TEST_F(PlayerTest, NeverFallsThroughTheFloorAndIsResetBelowMinusSixty) {
	add_floor(0, -28, 0);
	add_player(Vector3(0, 6, -28));
	float lowest = 10.0f;
	// The height is sampled in each tick because the end position alone would not show a brief
	// dip. A fall from 6 m lands at about 19 m/s, or 0.3 m a tick.
	for (int i = 0; i < 120; i++) {
		step(1);
		lowest = std::min(lowest, player->get_global_position().y);
	}
	EXPECT_GT(lowest, -0.02f);
	EXPECT_TRUE(player->is_on_floor());

	// Far from any floor the fall ends at the reset point, keeping the horizontal momentum.
	player->set_global_position(Vector3(200, -59.9f, 200));
	player->set_velocity(Vector3(0, -5, 0));
	press(KEY_D);
	bool reset = false;
	// The loop ends in the very tick of the reset: D is held, so one tick later x would no longer
	// be exactly 0. At 5 m/s and more, the missing 0.1 m is crossed well within ten ticks.
	for (int i = 0; i < 10 && !reset; i++) {
		step(1);
		const Vector3 p = player->get_global_position();
		reset = p.x == 0.0f && p.z == -28.0f;
	}
	ASSERT_TRUE(reset);
	EXPECT_FLOAT_EQ(player->get_global_position().y, 0.5f);
	EXPECT_EQ(player->get_velocity().y, 0.0f);
	// Only the vertical speed is cleared; the 6 m/s from the held D survives the reset.
	EXPECT_NEAR(player->get_velocity().x, 6.0f, 1e-4f);
}

TEST_F(PlayerTest, SpeedFactorsOfBushRollAndIce) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_floor(0, -28, 0);
	add_player(Vector3(0, 0, -28));
	step(3);

	press(KEY_R);
	step(1);
	press(KEY_R, false);
	EXPECT_TRUE(player->is_rolling);
	press(KEY_W);
	step(5);
	// Rolling multiplies the walk speed by 1.25.
	EXPECT_NEAR(planar_speed(), 7.5f, 1e-3f);

	// The bush wins over the roll.
	TerrainBuilder::BushVolume bush;
	// The volume reaches 20 m around the spawn point and from y = -1 to 2, so the player cannot
	// walk out of it during the test.
	bush.x = 0.0f;
	bush.z = -28.0f;
	bush.radius = 20.0f;
	bush.base_y = -1.0f;
	bush.height = 3.0f;
	terrain->bush_volumes.push_back(bush);
	step(3);
	// 0.52 · 6 = 3.12. If the two factors were multiplied, the speed would be 3.9.
	EXPECT_NEAR(planar_speed(), 3.12f, 1e-3f);
	terrain->bush_volumes.clear();
	// R is a toggle: this second press ends the roll, and with the bush gone the plain walk speed
	// must return.
	press(KEY_R);
	step(1);
	press(KEY_R, false);
	EXPECT_FALSE(player->is_rolling);
	step(3);
	EXPECT_NEAR(planar_speed(), 6.0f, 1e-3f);
}

using PlayerOnLakeTest = PlayerInWorldTest;

TEST_F(PlayerOnLakeTest, SwimsInTheHomeLakeWithinTheDepthLimits) {
	// 4.65 m of water at (16, 56).
	add_player(Vector3(16, -2, 56));
	step(2);
	EXPECT_TRUE(player->is_swimming);
	// Swimming clears the jump count.
	EXPECT_EQ(player->jump_count, 0);

	press(KEY_SPACE);
	float highest = -10.0f;
	// Four seconds of rising, long enough to reach the upper limit and stay there, so the highest
	// point shows whether it is ever passed.
	for (int i = 0; i < 240; i++) {
		step(1);
		highest = std::max(highest, player->get_global_position().y);
	}
	const float top = terrain->water_level - 0.75f;
	EXPECT_NEAR(highest, top, 1e-4f);
	EXPECT_TRUE(player->is_swimming);
	press(KEY_SPACE, false);

	press(KEY_CTRL);
	float lowest = 10.0f;
	for (int i = 0; i < 300; i++) {
		step(1);
		lowest = std::min(lowest, player->get_global_position().y);
	}
	const Vector3 p = player->get_global_position();
	// The bed is read below the final position because its height varies from place to place. With
	// 0.75 m kept at both ends, 4.65 m of water leaves about 3.15 m to move in.
	EXPECT_NEAR(lowest, terrain->height_at(p.x, p.z) + 0.75f, 1e-3f);
	// At the lower limit no downward speed may remain, although Ctrl is still held.
	EXPECT_GE(player->get_velocity().y, 0.0f);
}

TEST_F(PlayerOnLakeTest, SkatesOnTheFrozenLake) {
	sky->snow_amount = 1.0f;
	IceSurface *ice = add_idle<IceSurface>("IceSurface", sky);
	// The box floor added next is what carries the player; the active ice and the full snow make
	// that spot count as ice and not as water.
	ice->set_ice_active(true);
	add_floor(16, 56, -0.54f);
	add_player(Vector3(16, -0.54f, 56));
	step(3);
	EXPECT_TRUE(player->on_ice);
	EXPECT_FALSE(player->is_swimming);
	ASSERT_NE(player->skate_shoes, nullptr);
	EXPECT_TRUE(player->skate_shoes->is_visible());
	EXPECT_EQ(player->surface_kind(), Player::SURFACE_ICE);

	press(KEY_W);
	step(90);
	// 1.65 · 6 = 9.9. The skater builds up to it gradually, which is why 90 ticks are given and
	// not the few that walking needs.
	EXPECT_NEAR(planar_speed(), 9.9f, 0.01f);

	// Let go: the skater glides on, slowing by 0.38·dt each tick.
	press(KEY_W, false);
	const float before = planar_speed();
	step(1);
	EXPECT_NEAR(planar_speed(), before * (1.0f - 0.38f * TICK), 1e-3f);
	step(30);
	// After 31 ticks of gliding 9.9 · (1 - 0.38/60)^31 is about 8.1 m/s; a walker would have
	// stopped long before.
	EXPECT_GT(planar_speed(), 8.0f);

	// Rolling hides the skates.
	press(KEY_R);
	step(1);
	EXPECT_FALSE(player->skate_shoes->is_visible());
}

TEST_F(PlayerTest, StickDeadZone) {
	add_player(Vector3(0, 0, 0));
	struct Case {
		Vector2 raw, out;
	};
	// The dead zone of 0.22 applies to the length of the stick and the rest is stretched to 0..1:
	// (0.5 - 0.22) / 0.78 = 0.359. That is why (0.1, 0.1), of length 0.14, gives zero, while (0.6,
	// 0.8), of length 1, comes back unchanged.
	const Case cases[] = {
		{ Vector2(0.5f, 0.0f), Vector2(0.35897f, 0.0f) },
		{ Vector2(0.0f, -0.5f), Vector2(0.0f, -0.35897f) },
		{ Vector2(0.22f, 0.0f), Vector2() },
		{ Vector2(0.1f, 0.1f), Vector2() },
		{ Vector2(1.0f, 0.0f), Vector2(1.0f, 0.0f) },
		{ Vector2(0.6f, 0.8f), Vector2(0.6f, 0.8f) },
	};
	for (const Case &c : cases) {
		const Vector2 out = player->apply_stick_deadzone(c.raw);
		EXPECT_NEAR(out.x, c.out.x, 1e-4f) << c.raw.x << ", " << c.raw.y;
		EXPECT_NEAR(out.y, c.out.y, 1e-4f) << c.raw.x << ", " << c.raw.y;
		// The same call through the bound name, as a script would make it, must give the identical
		// result.
		const Vector2 by_name = player->call("apply_stick_deadzone", c.raw);
		EXPECT_EQ(by_name, out);
	}
}

// The D-pad's four buttons are read in one pass over the pads: each answer is whether any pad holds that
// button, whichever pad it is and whatever the other buttons do; with no pad every answer is false.
TEST_F(PlayerTest, PadButtonsAreHeldOnAnyConnectedPad) {
	add_floor(0, 0, 0);
	add_player(Vector3(0, 0, 0));
	struct Press {
		int device;
		int button;
	};
	struct Case {
		const char *name;
		std::vector<int> pads;
		std::vector<Press> held;
		bool expected[4];
	};
	// The expected flags of the cases follow this order: right, left, down, up.
	const int dpad[4] = { JOY_BUTTON_DPAD_RIGHT, JOY_BUTTON_DPAD_LEFT, JOY_BUTTON_DPAD_DOWN, JOY_BUTTON_DPAD_UP };
	const Case cases[] = {
		{ "no pad", {}, {}, { false, false, false, false } },
		{ "first pad right", { 0, 1 }, { { 0, JOY_BUTTON_DPAD_RIGHT } }, { true, false, false, false } },
		{ "second pad up", { 0, 1 }, { { 1, JOY_BUTTON_DPAD_UP } }, { false, false, false, true } },
		{ "split over pads", { 0, 1 }, { { 0, JOY_BUTTON_DPAD_LEFT }, { 1, JOY_BUTTON_DPAD_DOWN } }, { false, true, true, false } },
		{ "other buttons only", { 0 }, { { 0, JOY_BUTTON_A }, { 0, JOY_BUTTON_X } }, { false, false, false, false } },
		{ "all on one pad", { 1 }, { { 1, JOY_BUTTON_DPAD_RIGHT }, { 1, JOY_BUTTON_DPAD_LEFT }, { 1, JOY_BUTTON_DPAD_DOWN }, { 1, JOY_BUTTON_DPAD_UP } }, { true, true, true, true } },
	};
	for (const Case &c : cases) {
		for (int device : c.pads) {
			standin::input_joy_connect(device);
		}
		for (const Press &press : c.held) {
			standin::input_joy_button(press.device, press.button, true);
		}
		step(1);
		// Starting from true shows that the call writes each false itself, even with no pad
		// connected.
		bool got[4] = { true, true, true, true };
		player->pad_buttons_pressed(dpad, got, 4);
		for (int b = 0; b < 4; b++) {
			EXPECT_EQ(got[b], c.expected[b]) << c.name << ", button " << dpad[b];
			// Asking for a single button must agree with the pass over all four.
			EXPECT_EQ(player->pad_button_pressed(dpad[b]), c.expected[b]) << c.name << ", button " << dpad[b];
		}
		// Buttons and pads are undone and a tick is run, so that no case inherits the input of the
		// one before.
		for (const Press &press : c.held) {
			standin::input_joy_button(press.device, press.button, false);
		}
		for (int device : c.pads) {
			standin::input_joy_disconnect(device);
		}
		step(1);
	}
}

TEST_F(PlayerTest, TwoPadsGiveTheLongerStickAndRumbleCountsDown) {
	add_floor(0, 0, 0);
	add_player(Vector3(0, 0, 0));
	standin::input_joy_connect(0);
	standin::input_joy_connect(1);
	standin::input_joy_axis(0, JOY_AXIS_LEFT_X, 0.5f);
	standin::input_joy_axis(1, JOY_AXIS_LEFT_Y, -0.9f);
	step(1);
	EXPECT_TRUE(player->get_pad_connected());
	// The reported device is pad 0 although pad 1 has the longer stick; which pad is named and
	// which one steers are separate matters.
	EXPECT_EQ(player->get_pad_device(), 0);
	const Vector2 stick = player->call("get_pad_left_stick");
	// Zero in x shows that the 0.5 of pad 0 is left out and not added to the longer stick.
	EXPECT_NEAR(stick.x, 0.0f, 1e-6f);
	EXPECT_NEAR(stick.y, -(0.9f - 0.22f) / 0.78f, 1e-4f);

	player->pad_rumble(1.5f, -0.2f, 0.11f);
	// Read from pad 1, which is not the reported device, so the rumble has to reach beyond that
	// one. The strengths 1.5 and -0.2 are clamped to 1 and 0.
	const standin::JoyVibration vibration = standin::joy_vibration(1);
	EXPECT_FLOAT_EQ(vibration.weak, 1.0f);
	EXPECT_FLOAT_EQ(vibration.strong, 0.0f);
	EXPECT_FLOAT_EQ(player->get_pad_rumble_left(), 0.11f);
	// 0.11 s is 6.6 ticks; after eight the countdown must rest at zero and not turn negative.
	step(8);
	EXPECT_FLOAT_EQ(player->get_pad_rumble_left(), 0.0f);

	standin::input_joy_disconnect(0);
	standin::input_joy_disconnect(1);
	// 31 ticks pass the half-second poll at which a lost pad is noticed.
	step(31);
	EXPECT_FALSE(player->get_pad_connected());
	EXPECT_EQ(player->get_pad_device(), -1);
}

TEST_F(PlayerTest, HeldPosesKeepThePlayerAndSquashTheFigure) {
	add_floor(0, 0, 0);
	add_player(Vector3(0, 0, 0));
	step(2);
	player->is_sitting = true;
	player->seat_position = Vector3(3, 0.45f, 2);
	player->seat_yaw = 1.0f;
	// W stays down through the whole test: seated it must not move the player, and after standing
	// up it makes him walk at once.
	press(KEY_W);
	step(3);
	EXPECT_EQ(player->get_global_position(), Vector3(3, 0.45f, 2));
	EXPECT_EQ(player->get_velocity(), Vector3());
	Node3D *model = player->model;
	EXPECT_NEAR(model->get_transform().basis.get_scale().y, 0.65f, 1e-5f);
	EXPECT_NEAR(model->get_position().y, -0.24f, 1e-6f);

	// Standing up: the walk pose drops the squash.
	player->is_sitting = false;
	step(2);
	EXPECT_NEAR(model->get_transform().basis.get_scale().y, 1.0f, 1e-5f);
	EXPECT_GT(planar_speed(), 5.9f);
}

TEST_F(PlayerTest, ReadyWithoutModelStillWalks) {
	add_floor(0, 0, 0);
	// The false leaves out the model, so the parts attached to it are missing as well, while sound
	// and movement must still work.
	add_player(Vector3(0, 0, 0), false);
	step(2);
	EXPECT_EQ(player->model, nullptr);
	EXPECT_EQ(player->swim_propeller, nullptr);
	EXPECT_EQ(player->skate_shoes, nullptr);
	EXPECT_NE(player->steps_player, nullptr);
	press(KEY_D);
	step(10);
	EXPECT_NEAR(player->get_velocity().x, 6.0f, 1e-4f);
	EXPECT_NEAR(player->facing.x, 1.0f, 1e-5f);
}

TEST_F(PlayerTest, PropertiesAndBoundState) {
	add_player(Vector3(0, 0, 0));
	EXPECT_DOUBLE_EQ(double(player->get("move_speed")), 6.0);
	EXPECT_DOUBLE_EQ(double(player->get("jump_velocity")), 8.2);
	EXPECT_DOUBLE_EQ(double(player->get("camera_distance")), 5.5);
	EXPECT_DOUBLE_EQ(double(player->get("camera_height")), 1.55);
	player->set("mouse_sensitivity", 0.004);
	EXPECT_DOUBLE_EQ(double(player->get("mouse_sensitivity")), 0.004);
	// The vertical sensitivity is a value of its own and is untouched by setting the horizontal
	// one.
	EXPECT_NEAR(player->mouse_sensitivity_y, 0.0035, 1e-12);
	player->call("set_star_wishes", -3);
	// Negative wishes are raised to zero.
	EXPECT_EQ(int(player->call("get_star_wishes")), 0);
	player->call("set_costume", 6);
	EXPECT_EQ(int(player->call("get_costume")), 2);
	EXPECT_EQ(player->camera_zoom, 5.5);
	EXPECT_TRUE(player->get_collision_mask_value(1));
	EXPECT_TRUE(player->get_collision_mask_value(2));
	EXPECT_EQ(standin::mouse_mode(), int(Input::MOUSE_MODE_CAPTURED));
}

TEST_F(PlayerTest, TheRowerLeansWithTheBoatOnlyWhileItMoves) {
	add_floor(0, 0, 0);
	add_player(Vector3(0, 0, 0));
	Rowboat *boat = memnew(Rowboat);
	scene_root()->add_child(boat);
	step(2);
	player->is_boating = true;
	player->current_boat = boat;
	boat->yaw = 1.0f;
	boat->speed = 0.05f;
	step(1);
	// The figure faces +z although the boat's yaw is 1.
	EXPECT_EQ(player->facing, Vector3(0, 0, 1));
	const Transform3D still = player->model->get_transform();
	// At 0.05 the boat counts as lying still, so only the fixed lean of -0.12 applies.
	EXPECT_TRUE(still.basis.is_equal_approx(Basis(Vector3(1, 0, 0), -0.12f).scaled_local(Vector3(0.95f, 0.55f, 0.95f))));
	EXPECT_EQ(still.origin, Vector3(0, -0.03f, 0));
	boat->speed = -1.5f;
	step(1);
	// Speed -1.5 counts as moving, so going astern sways too: 0.1 · sin(1) - 0.12 is a lean of
	// about -0.036.
	const float sway = 0.1f * std::sin(1.0f);
	EXPECT_TRUE(player->model->get_transform().basis.is_equal_approx(Basis(Vector3(1, 0, 0), sway - 0.12f).scaled_local(Vector3(0.95f, 0.55f, 0.95f))));
	// Without the boat the player is still held, only the pose is skipped.
	player->current_boat = nullptr;
	press(KEY_W);
	step(2);
	EXPECT_EQ(player->get_velocity(), Vector3());
}
