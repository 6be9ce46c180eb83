/*
 * Checks a rose arch's shape and its falling petals by reading the built children in order. Pieces
 * are found by index, so the order in which the arch adds them is part of what is tested.
 */
#include "kit/mesh.h"
#include "props/rose_arch.h"
#include "props/scene_reach.h"
#include "props/still_prop_fixture.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>

using namespace godot;

TEST_F(StillPropTest, TheArchFrameFollowsItsArcAndThePetalsFallThroughIt) {
	RoseArch *arch = Object::cast_to<RoseArch>(add_prop("RoseArch", Vector3(), STILL_SCENE_TURN));
	ASSERT_EQ(arch->arch->get_child_count(), 7);
	struct Case {
		float x, y, roll;
	};
	// The segments follow half an ellipse, 0.58 wide to each side and 0.30 high, above y 1.70. At
	// 45 degrees that gives x 0.58 * 0.707 = 0.410 and y 1.70 + 0.30 * 0.707 = 1.912, rolled by
	// the same angle.
	const Case segments[] = { { -0.58f, 1.70f, 1.5708f }, { -0.410f, 1.912f, 0.7854f }, { 0.0f, 2.0f, 0.0f }, { 0.410f, 1.912f, -0.7854f }, { 0.58f, 1.70f, -1.5708f } };
	for (int i = 0; i < 5; i++) {
		// Two other children come first, so the segments start at index 2.
		const Node3D *segment = Object::cast_to<Node3D>(arch->arch->get_child(2 + i));
		EXPECT_NEAR(segment->get_position().x, segments[i].x, 1e-3f) << i;
		EXPECT_NEAR(segment->get_position().y, segments[i].y, 1e-3f) << i;
		EXPECT_NEAR(segment->get_rotation().z, segments[i].roll, 1e-4f) << i;
	}
	// Fourteen leaf clusters, five roses among them and three on the crown, then the petals.
	ASSERT_EQ(arch->get_child_count(), 1 + 14 + 5 + 3 + 1);
	// Index 21 is the second of the three crown roses.
	const Node3D *crown_rose = Object::cast_to<Node3D>(arch->get_child(1 + 14 + 5 + 1));
	EXPECT_NEAR(crown_rose->get_position().x, -0.297f, 1e-3f);
	EXPECT_NEAR(crown_rose->get_position().y, 1.990f, 1e-3f);
	ASSERT_NE(arch->petals, nullptr);
	EXPECT_EQ(arch->petals->get_parent(), arch);
	EXPECT_TRUE(arch->petals->is_emitting());
	EXPECT_EQ(arch->petals->get_amount(), 18);
	EXPECT_EQ(arch->petals->get_emission_shape(), CPUParticles3D::EMISSION_SHAPE_BOX);
	EXPECT_EQ(arch->petals->get_direction(), Vector3(0, -1, 0));
	EXPECT_EQ(arch->petals->get_position(), Vector3(0, 1.5f, 0));
}
