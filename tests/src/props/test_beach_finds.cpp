/*
 * Builds the beach finds on an idle terrain and checks their height, their piece count, the
 * geometry of the starfish and the materials of two pieces. Pieces are looked up by child index,
 * so a change in build order breaks the test even if the set looks the same.
 */
#include "props/beach_finds.h"
#include "props/decor_set_fixture.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <cmath>

using namespace godot;

TEST_F(DecorSetTest, BeachFindsLieOnTheShoreWithAFiveArmedStarfish) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	BeachFinds *finds = add_set<BeachFinds>("BeachFinds", Vector3(-2.6f, 3.0f, -13.5f));
	EXPECT_FLOAT_EQ(finds->get_global_position().y, terrain->height_at(-2.6f, -13.5f));
	// The starfish counts as one piece here; its five arms are its own children.
	EXPECT_EQ(finds->get_child_count(), 11);
	EXPECT_FALSE(finds->is_processing());
	EXPECT_EQ(int(finds->call("get_item_types")), 5);
	Node3D *starfish = Object::cast_to<Node3D>(finds->get_node_or_null(NodePath("Starfish")));
	ASSERT_NE(starfish, nullptr);
	EXPECT_EQ(starfish->get_index(), 8);
	ASSERT_EQ(starfish->get_child_count(), 5);
	for (int k = 0; k < 5; k++) {
		const Node3D *arm = Object::cast_to<Node3D>(starfish->get_child(k));
		// 1.2566 is a fifth of a full turn in radians, so arm 1 sits at about (0.017, 0, 0.052).
		const float angle = 1.2566f * k;
		EXPECT_TRUE(arm->get_position().is_equal_approx(Vector3(0.055f * std::cos(angle), 0, 0.055f * std::sin(angle)))) << k;
		// The arm's long axis points out along its radius.
		const Vector3 along = arm->get_transform().basis.get_column(0);
		// The dot product keeps the sign: a unit axis pointing inwards would give -1 and fail.
		EXPECT_NEAR(along.dot(Vector3(std::cos(angle), 0, std::sin(angle))), 1.0f, 1e-4f) << k;
	}
	// The jar is see-through glass and the feather shows both faces.
	Ref<StandardMaterial3D> jar = Object::cast_to<MeshInstance3D>(finds->get_child(2))->get_mesh()->surface_get_material(0);
	ASSERT_TRUE(jar.is_valid());
	EXPECT_EQ(jar->get_transparency(), BaseMaterial3D::TRANSPARENCY_ALPHA);
	EXPECT_FLOAT_EQ(jar->get_roughness(), 0.15f);
	Ref<StandardMaterial3D> vane = Object::cast_to<MeshInstance3D>(finds->get_child(9))->get_mesh()->surface_get_material(0);
	ASSERT_TRUE(vane.is_valid());
	EXPECT_EQ(vane->get_cull_mode(), BaseMaterial3D::CULL_DISABLED);
	EXPECT_EQ(vane->get_transparency(), BaseMaterial3D::TRANSPARENCY_DISABLED);
}
