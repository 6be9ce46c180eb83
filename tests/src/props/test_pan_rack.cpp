/*
 * Builds a pan rack and picks its pots out of the child meshes to check their sizes, their hanging
 * height and the rack's own position.
 */
#include "props/pan_rack.h"
#include "props/quiet_decor_fixture.h"

#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <vector>

using namespace godot;

TEST_F(QuietDecorTest, PanRackPotsGrowLeftToRightAndHangBelowTheRail) {
	Node3D *rack = add_prop("PanRack", Vector3(1, 1, 1), Vector3(0, 2.0f, 0));
	std::vector<float> top_radii;
	for (int i = 0; i < rack->get_child_count(); i++) {
		MeshInstance3D *piece = Object::cast_to<MeshInstance3D>(rack->get_child(i));
		ASSERT_NE(piece, nullptr);
		// The Ref is null when the mesh is not a cylinder, which is how pieces that are not pots
		// get skipped.
		const Ref<CylinderMesh> pot = piece->get_mesh();
		if (pot.is_valid()) {
			// Radii are gathered in child order, so the checks below depend on the order in which
			// the rack adds its pots.
			top_radii.push_back(pot->get_top_radius());
			EXPECT_FLOAT_EQ(pot->get_bottom_radius() + 0.02f, pot->get_top_radius());
			EXPECT_LT(piece->get_position().y, 0.40f);
		}
	}
	ASSERT_EQ(top_radii.size(), 3u);
	EXPECT_FLOAT_EQ(top_radii[0], 0.11f);
	EXPECT_FLOAT_EQ(top_radii[1], 0.13f);
	EXPECT_FLOAT_EQ(top_radii[2], 0.15f);
	// Forced facing, scene position kept: the rack never snaps.
	EXPECT_TRUE(rack->get_position().is_equal_approx(Vector3(1, 1, 1)));
}
