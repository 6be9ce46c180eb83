/*
 * Checks the barn tools and the beach finds, both through their own nodes and through where the
 * main scene places them. Sets are added under an idle terrain, so their final height can be
 * compared with the height field, and their pieces are then read by child index, which makes the
 * build order part of what is tested.
 */
#include "props/barn_tools.h"
#include "props/beach_finds.h"
#include "props/decor_set_fixture.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>

using namespace godot;

TEST_F(DecorSetTest, BarnToolsStandOnTheGroundAsSeventeenPieces) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	// This set never enters the tree, so it shows that the count does not depend on building; with
	// no parent to own it, it must be deleted by hand.
	BarnTools *tools = memnew(BarnTools);
	EXPECT_EQ(int(tools->call("get_item_types")), 5);
	memdelete(tools);
	tools = add_set<BarnTools>("BarnTools", Vector3(18.2f, 4.0f, 17.8f));
	// The set was placed at y = 4, so a match shows that it moved itself onto the terrain.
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

TEST_F(DecorSetTest, InTheEditorNeitherSetBuildsButBothCountTheirKinds) {
	// The hint must be on while the sets enter the tree, and goes off again before any check so
	// that a failure cannot leave it set for later tests.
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
	// Standing on the ground is not enough for the finds, as the terrain also runs below the
	// water; they need 10 cm of clearance.
	EXPECT_GT(finds.position.y, terrain->water_level + 0.1f);
}
