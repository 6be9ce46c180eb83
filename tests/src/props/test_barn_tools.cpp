#include "props/barn_tools.h"
#include "props/beach_finds.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <cmath>

using namespace godot;

class DecorSetTest : public WildlifeTest {
protected:
	template <class T>
	T *add_set(const char *p_name, const Vector3 &p_position) {
		T *set = memnew(T);
		set->set_name(p_name);
		set->set_position(p_position);
		scene_root()->add_child(set);
		return set;
	}
};

TEST_F(DecorSetTest, BarnToolsStandOnTheGroundAsSeventeenPieces) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	BarnTools *tools = memnew(BarnTools);
	EXPECT_EQ(int(tools->call("get_item_types")), 5);
	memdelete(tools);
	tools = add_set<BarnTools>("BarnTools", Vector3(18.2f, 4.0f, 17.8f));
	EXPECT_FLOAT_EQ(tools->get_global_position().y, terrain->height_at(18.2f, 17.8f));
	EXPECT_EQ(tools->get_child_count(), 17);
	EXPECT_FALSE(tools->is_processing());
	EXPECT_EQ(int(tools->call("get_item_types")), 5);
	// The coil lies flat in the grass, turned a little.
	MeshInstance3D *coil = Object::cast_to<MeshInstance3D>(tools->get_child(16));
	ASSERT_NE(coil, nullptr);
	EXPECT_TRUE(coil->get_position().is_equal_approx(Vector3(-0.42f, 0.045f, 0.40f)));
	EXPECT_TRUE(coil->get_rotation().is_equal_approx(Vector3(1.5708f, 0.2f, 0)));
	// The two hoops are two meshes.
	EXPECT_NE(Object::cast_to<MeshInstance3D>(tools->get_child(1))->get_mesh(), Object::cast_to<MeshInstance3D>(tools->get_child(2))->get_mesh());
}

TEST_F(DecorSetTest, BeachFindsLieOnTheShoreWithAFiveArmedStarfish) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	BeachFinds *finds = add_set<BeachFinds>("BeachFinds", Vector3(-2.6f, 3.0f, -13.5f));
	EXPECT_FLOAT_EQ(finds->get_global_position().y, terrain->height_at(-2.6f, -13.5f));
	EXPECT_EQ(finds->get_child_count(), 11);
	EXPECT_FALSE(finds->is_processing());
	EXPECT_EQ(int(finds->call("get_item_types")), 5);
	Node3D *starfish = Object::cast_to<Node3D>(finds->get_node_or_null(NodePath("Starfish")));
	ASSERT_NE(starfish, nullptr);
	EXPECT_EQ(starfish->get_index(), 8);
	ASSERT_EQ(starfish->get_child_count(), 5);
	for (int k = 0; k < 5; k++) {
		const Node3D *arm = Object::cast_to<Node3D>(starfish->get_child(k));
		const float angle = 1.2566f * k;
		EXPECT_TRUE(arm->get_position().is_equal_approx(Vector3(0.055f * std::cos(angle), 0, 0.055f * std::sin(angle)))) << k;
		// The arm's long axis points out along its radius.
		const Vector3 along = arm->get_transform().basis.get_column(0);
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

TEST_F(DecorSetTest, InTheEditorNeitherSetBuildsButBothCountTheirKinds) {
	standin::set_editor_hint(true);
	BarnTools *tools = add_set<BarnTools>("BarnTools", Vector3());
	BeachFinds *finds = add_set<BeachFinds>("BeachFinds", Vector3());
	standin::set_editor_hint(false);
	EXPECT_EQ(tools->get_child_count(), 0);
	EXPECT_EQ(finds->get_child_count(), 0);
	EXPECT_EQ(int(tools->call("get_item_types")), 5);
	EXPECT_EQ(int(finds->call("get_item_types")), 5);
}

TEST_F(DecorSetTest, TheMainSceneSetsThemOnTheGroundByTheFarmAndAboveTheWater) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	const ScenePlacement tools = main_scene_placement<BarnTools>("BarnTools");
	const ScenePlacement finds = main_scene_placement<BeachFinds>("BeachFinds");
	ASSERT_TRUE(tools.found);
	ASSERT_TRUE(finds.found);
	EXPECT_NEAR(tools.position.y, terrain->height_at(tools.position.x, tools.position.z), 0.005f);
	EXPECT_NEAR(finds.position.y, terrain->height_at(finds.position.x, finds.position.z), 0.005f);
	EXPECT_GT(finds.position.y, terrain->water_level + 0.1f);
}
