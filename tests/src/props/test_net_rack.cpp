/*
 * Shakes a hanging net and follows the swing until it dies out, leaving just the slow sway, then
 * checks how the cords are laid out. A press loads shake_timer with 1.1 s, frames run it down, and
 * swing_angle() turns the time left into the net's tilt about x.
 */
#include "props/net_rack.h"
#include "props/usable_prop_fixture.h"

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

#include <cmath>

using namespace godot;

TEST_F(UsablePropTest, ShakingTheNetSwingsItAndTheSwingDiesAwayInOnePointOneSeconds) {
	struct Case {
		float left;
		float swing;
	};
	// The argument is the time left, not the time passed, so the rows run from the moment of the
	// press down to rest. The swing starts at a slight negative angle and ends at exactly zero.
	const Case cases[] = { { 1.1f, -0.0352f }, { 1.0f, 0.0763f }, { 0.1f, 0.0052f }, { 0.0f, 0.0f } };
	for (const Case &c : cases) {
		EXPECT_NEAR(NetRack::swing_angle(c.left), c.swing, 5e-5f) << c.left;
	}

	add_director();
	NetRack *rack = add_prop<NetRack>("NetRack", Vector3(), Vector3(0, -1, 0));
	EXPECT_FLOAT_EQ(yaw_of(rack), 0.4f);
	EXPECT_EQ(int(rack->call("get_floats")), 6);
	frames(5);
	rack->call("interact", Vector3());
	EXPECT_EQ(last_hint(), String::utf8("抖了抖渔网 · 水珠顺着网眼往下掉"));
	EXPECT_FLOAT_EQ(last_seconds(), 2.6f);
	EXPECT_TRUE(bool(rack->call("is_swinging")));
	frames(6);
	EXPECT_NEAR(rack->net->get_rotation().x, NetRack::swing_angle(rack->shake_timer), 1e-6f);
	EXPECT_NEAR(rack->shake_timer, 1.0f, 1e-4f);
	// A press in mid-swing counts as another shake and starts the full 1.1 s again.
	rack->call("interact", Vector3());
	EXPECT_FLOAT_EQ(rack->shake_timer, 1.1f);
	// 1.1 s is 66 frames; one more covers rounding in the timer.
	frames(67);
	EXPECT_FALSE(rack->is_swinging());
	EXPECT_EQ(rack->net->get_rotation().x, 0.0f);
	EXPECT_EQ(rack->get_shakes(), 2);
	const float t = rack->sway_time;
	EXPECT_NEAR(rack->net->get_rotation().y, 0.015f * std::sin(0.8f * t), 1e-6f);
	EXPECT_NEAR(rack->net->get_rotation().z, 0.02f * std::sin(1.1f * t), 1e-6f);
	EXPECT_NEAR(rack->floats->get_rotation().z, 0.02f * std::sin(1.3f * t), 1e-6f);

	// The net: eight cords across, twelve down.
	MultiMeshInstance3D *mesh = Object::cast_to<MultiMeshInstance3D>(rack->net->get_node_or_null(NodePath("Mesh")));
	ASSERT_NE(mesh, nullptr);
	Ref<MultiMesh> cords = mesh->get_multimesh();
	ASSERT_EQ(cords->get_instance_count(), 20);
	EXPECT_NEAR(cords->get_instance_transform(7).origin.y, -0.935f, 1e-6f);
	// Instances 0 to 7 run across and 8 to 19 down, so 19 is the twelfth upright cord, eleven gaps
	// from the first.
	EXPECT_NEAR(cords->get_instance_transform(19).origin.x, -0.72f + 0.131f * 11.0f, 1e-6f);
	EXPECT_NEAR(cords->get_instance_transform(19).basis.get_column(1).y, 1.06f, 1e-6f);
}
