/*
 * Checks a window shutter that swings about a hinge along its upper side when used, and that can
 * also be set open or shut at once. Using it flips the target, and each step then moves
 * open_progress towards 1 or 0, from which the board's angle is eased.
 */
#include "interactables/homestead_fixture.h"

#include "interactables/shutter_window.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>

using namespace godot;

class ShutterWindowTest : public HomesteadTest {
protected:
	// Null until a test adds its own shutter, which must happen before board_angle is called.
	ShutterWindow *shutter = nullptr;

	float board_angle() const { return shutter->hinge.pivot->get_rotation().x; }
};

TEST_F(ShutterWindowTest, SwingsUpAndOutAtTwoPointSixPerSecond) {
	shutter = add<ShutterWindow>("ShutterFL", Vector3(1, 1.4f, 3));
	EXPECT_FALSE(shutter->requires_line_of_sight());
	EXPECT_FLOAT_EQ(shutter->get_interact_distance(), 2.4f);
	EXPECT_EQ(shutter->get_interact_pos(), Vector3(1, 1.4f, 3));
	EXPECT_EQ(shutter->get_prompt(), String::utf8("按 E 开窗"));
	EXPECT_NEAR(shutter->hinge.pivot->get_position().y, 0.5f * 0.94f + 0.03f, 1e-6f);

	shutter->interact(Vector3());
	EXPECT_EQ(shutter->get_prompt(), String::utf8("按 E 关窗"));
	step(10);
	// Ten frames give p = 10/60 · 2.6 ≈ 0.433. The easing p²(3 − 2p) turns that into about 0.401,
	// so the board stands near -0.581 of its full -1.45 radians.
	const float p = 10.0f * float(1.0 / 60.0) * 2.6f;
	EXPECT_NEAR(shutter->hinge.open_progress, p, 1e-5f);
	EXPECT_NEAR(board_angle(), -1.45f * p * p * (3.0f - 2.0f * p), 1e-5f);
	// Pressed again mid-swing it turns back from where it is.
	shutter->interact(Vector3());
	step(1);
	EXPECT_NEAR(shutter->hinge.open_progress, p - float(1.0 / 60.0) * 2.6f, 1e-5f);
	shutter->interact(Vector3());
	// Thirty frames could add 1.3, more than the 0.61 still to go, so progress must stop at
	// exactly 1.
	step(30);
	EXPECT_FLOAT_EQ(shutter->hinge.open_progress, 1.0f);
	EXPECT_NEAR(board_angle(), -1.45f, 1e-5f);
	// Swung out, the board's middle sits outside the frame (+z) and higher than when it hung.
	const Vector3 board = Object::cast_to<Node3D>(shutter->get_node_or_null(NodePath("Pivot/Board")))->get_global_position();
	EXPECT_GT(board.z, 3.08f);
	EXPECT_GT(board.y, 1.4f);
}

TEST_F(ShutterWindowTest, RestoresPoseTheBoardAtOnce) {
	shutter = add<ShutterWindow>("ShutterB");
	shutter->interact(Vector3());
	step(3);
	shutter->set_open_state(false);
	EXPECT_FLOAT_EQ(shutter->hinge.open_progress, 0.0f);
	EXPECT_NEAR(board_angle(), 0.0f, 1e-6f);
	// A further frame shows that the interrupted opening swing does not carry on after the
	// restore.
	step(1);
	EXPECT_NEAR(board_angle(), 0.0f, 1e-6f);
	shutter->set_open_state(true);
	EXPECT_TRUE(shutter->is_open());
	EXPECT_NEAR(board_angle(), -1.45f, 1e-6f);

	ShutterWindow *early = memnew(ShutterWindow);
	// The state is set before the shutter enters the tree, and the pivot must take the open pose
	// on entering, with no step run.
	early->set_open_state(true);
	scene_root()->add_child(early);
	EXPECT_NEAR(early->hinge.pivot->get_rotation().x, -1.45f, 1e-6f);
	EXPECT_EQ(early->get_prompt(), String::utf8("按 E 关窗"));
}
