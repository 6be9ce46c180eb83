/*
 * Checks the willow's hanging strands against a table of known points, then checks which parts of
 * the willow and the rose arch move. The strands and leaves are multimesh instances under the
 * crown, addressed by index, so the order in which they are laid down is part of what is tested.
 * The sway test records each child's transform before the first frame and compares by child index
 * afterwards, recomputing the moving angles from the props' own clocks.
 */
#include "kit/mesh.h"
#include "props/rose_arch.h"
#include "props/scene_reach.h"
#include "props/still_prop_fixture.h"
#include "props/willow_tree.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

#include <cmath>
#include <vector>

using namespace godot;

TEST_F(StillPropTest, TheWillowHangsItsStrandsByTheirFormulas) {
	WillowTree *willow = Object::cast_to<WillowTree>(add_prop("WillowTree", Vector3(-18, 0, 20), STILL_SCENE_TURN));
	ASSERT_NE(willow->crown, nullptr);
	MultiMeshInstance3D *strands = Object::cast_to<MultiMeshInstance3D>(willow->crown->get_node_or_null(NodePath("Strands")));
	MultiMeshInstance3D *leaves = Object::cast_to<MultiMeshInstance3D>(willow->crown->get_node_or_null(NodePath("Leaves")));
	ASSERT_NE(strands, nullptr);
	ASSERT_NE(leaves, nullptr);
	const Ref<MultiMesh> segments = strands->get_multimesh();
	const Ref<MultiMesh> clusters = leaves->get_multimesh();
	// Two segments for each of 40 strands. The 132 clusters are three for each strand, 120 in all,
	// and 12 more that follow them.
	ASSERT_EQ(segments->get_instance_count(), 80);
	ASSERT_EQ(clusters->get_instance_count(), 132);
	EXPECT_EQ(strands->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);

	// The table's strands: each leaf cluster sits at the middle of the first segment, at the bend, and
	// 4 cm above the end.
	struct Case {
		// Strand number, from which the instance indices follow: strand 10 owns segments 20 and 21
		// and clusters 30, 31 and 32.
		int m;
		Vector3 p0, p1, p2;
	};
	const Case cases[] = {
		{ 0, Vector3(0.85f, 2.35f, 0), Vector3(1.07f, 1.80f, 0), Vector3(1.13f, 1.25f, 0) },
		{ 1, Vector3(1.139f, 2.357f, 0.334f), Vector3(1.350f, 1.651f, 0.396f), Vector3(1.408f, 0.754f, 0.413f) },
		{ 10, Vector3(-0.282f, 2.277f, 0.956f), Vector3(-0.345f, 1.645f, 1.167f), Vector3(-0.362f, 1.431f, 1.225f) },
		{ 20, Vector3(-1.101f, 2.217f, 0.186f), Vector3(-1.318f, 1.817f, 0.223f), Vector3(-1.377f, 1.082f, 0.233f) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.m);
		// For strand 0 the middle of the first segment is (0.96, 2.075, 0). The 2 mm tolerance
		// covers the rounding of the table.
		EXPECT_LT(clusters->get_instance_transform(3 * c.m).origin.distance_to((c.p0 + c.p1) * 0.5f), 2e-3f);
		EXPECT_LT(clusters->get_instance_transform(3 * c.m + 1).origin.distance_to(c.p1), 2e-3f);
		EXPECT_LT(clusters->get_instance_transform(3 * c.m + 2).origin.distance_to(c.p2 + Vector3(0, 0.04f, 0)), 2e-3f);
		const Transform3D upper = segments->get_instance_transform(2 * c.m);
		const Transform3D lower = segments->get_instance_transform(2 * c.m + 1);
		EXPECT_LT(upper.origin.distance_to((c.p0 + c.p1) * 0.5f), 2e-3f);
		EXPECT_LT(lower.origin.distance_to((c.p1 + c.p2) * 0.5f), 2e-3f);
		// Scaled along the crown's axes: row y of the basis carries the length, rows x and z the
		// thickness (the table's points are rounded to the millimetre).
		const Basis unscaled = segment_basis(c.p0, c.p1);
		// For strand 0 the step is (0.22, -0.55, 0), about 0.592 m long.
		const float length = (c.p1 - c.p0).length();
		EXPECT_LT(upper.basis.rows[0].distance_to(unscaled.rows[0] * 0.014f), 2e-4f);
		EXPECT_LT(upper.basis.rows[1].distance_to(unscaled.rows[1] * length), 5e-3f);
		EXPECT_LT(upper.basis.rows[2].distance_to(unscaled.rows[2] * 0.014f), 2e-4f);
	}
	// Instance 5 is 3 * 1 + 2, the end cluster of strand 1: its end at y 0.754 plus 0.04 gives
	// 0.794.
	EXPECT_NEAR(clusters->get_instance_transform(5).origin.x, 1.408f, 1e-3f);
	EXPECT_NEAR(clusters->get_instance_transform(5).origin.y, 0.794f, 1e-3f);
	EXPECT_NEAR(clusters->get_instance_transform(5).origin.z, 0.413f, 1e-3f);
	// Index 120 is the first of the 12 clusters beyond the strands. Index 126, six further on,
	// lies on the opposite side of the crown.
	EXPECT_TRUE(clusters->get_instance_transform(120).origin.is_equal_approx(Vector3(0.55f, 2.36f, 0)));
	EXPECT_LT(clusters->get_instance_transform(126).origin.distance_to(Vector3(-0.657f, 2.213f, 0)), 1e-3f);
	// A leaf cluster turns about +y only, then is squashed along the crown's axes.
	const Basis leaf = clusters->get_instance_transform(4).basis;
	// The angle of strand 1 about the trunk, roughly 0.285 rad, which is also the direction of its
	// bend at (1.350, 0.396) in plan. Instance 4 is the cluster at that bend.
	const float theta = 0.1571f + 0.3f * std::sin(2.7f);
	EXPECT_TRUE(leaf.is_equal_approx(Basis(Vector3(0, 1, 0), 1.7f * theta).scaled(Vector3(1.0f, 0.45f, 0.8f))));

	// Two willows anywhere have the same crown.
	WillowTree *other = Object::cast_to<WillowTree>(add_prop("WillowTree", Vector3(40, 2, -7), STILL_SCENE_TURN));
	const Ref<MultiMesh> again = Object::cast_to<MultiMeshInstance3D>(other->crown->get_node_or_null(NodePath("Leaves")))->get_multimesh();
	for (int i = 0; i < 132; i++) {
		// Equality is exact, so the crown may depend neither on where the tree stands nor on a
		// draw that differs between trees.
		EXPECT_EQ(again->get_instance_transform(i), clusters->get_instance_transform(i)) << i;
	}
}

TEST_F(StillPropTest, OnlyTheWillowsCrownSwaysAndTheArchsFrame) {
	WillowTree *willow = Object::cast_to<WillowTree>(add_prop("WillowTree", Vector3(), STILL_SCENE_TURN));
	RoseArch *arch = Object::cast_to<RoseArch>(add_prop("RoseArch", Vector3(4, 0, 0), STILL_SCENE_TURN));
	// The roll formula gives about 0.0186 at time zero, so a zero rotation here shows that the
	// sway is applied by the first frame and not while building.
	EXPECT_EQ(willow->crown->get_rotation(), Vector3());
	std::vector<Transform3D> willow_still;
	std::vector<Transform3D> arch_still;
	for (int i = 0; i < willow->get_child_count(); i++) {
		willow_still.push_back(Object::cast_to<Node3D>(willow->get_child(i))->get_transform());
	}
	for (int i = 0; i < arch->get_child_count(); i++) {
		arch_still.push_back(Object::cast_to<Node3D>(arch->get_child(i))->get_transform());
	}
	step();
	// The first frame's roll: the z phase starts at 1.2.
	EXPECT_NEAR(willow->crown->get_rotation().z, 0.0186f, 2e-4f);
	for (int k = 0; k < 30; k++) {
		// Stepping 11 frames between checks samples the sway at many different phases.
		step(11);
		SCOPED_TRACE(k);
		const float t = willow->elapsed;
		EXPECT_NEAR(willow->crown->get_rotation().x, 0.014f * std::sin(0.55f * t), 1e-6f);
		EXPECT_NEAR(willow->crown->get_rotation().z, 0.02f * std::sin(0.72f * t + 1.2f), 1e-6f);
		const float s = 0.05f * std::sin(1.1f * arch->sway_time);
		EXPECT_NEAR(float(arch->call("get_sway")), s, 1e-6f);
		EXPECT_NEAR(arch->arch->get_rotation().z, s, 1e-6f);
		// Both props were added before the first step and so count the same frames.
		EXPECT_NEAR(arch->sway_time, t, 1e-5f);
	}
	for (int i = 0; i < willow->get_child_count(); i++) {
		Node3D *part = Object::cast_to<Node3D>(willow->get_child(i));
		// The crown was recorded too, to keep the indices aligned with the children, but it is the
		// part that moves.
		if (part != willow->crown) {
			EXPECT_EQ(part->get_transform(), willow_still[i]) << i;
		}
	}
	// The leaves, roses and petals are the arch node's own children and stay where they grew.
	for (int i = 0; i < arch->get_child_count(); i++) {
		Node3D *part = Object::cast_to<Node3D>(arch->get_child(i));
		if (part != arch->arch) {
			EXPECT_EQ(part->get_transform(), arch_still[i]) << i;
		}
	}
}
