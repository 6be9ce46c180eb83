/*
 * Checks how nodes are set on the terrain's height and how the terrain is looked up by node name.
 * Each test builds a small scene, calls the placement helpers and compares the node's position
 * with the builder's own height_at. The later tests also cover references held between calls,
 * which must follow nodes that are freed or replaced.
 */
#include "world/terrain_placement.h"

#include "wildlife_test_support.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/node3d.hpp>

using namespace godot;

namespace {

class TerrainPlacementTest : public WildlifeTest {};

TEST_F(TerrainPlacementTest, SnapsToTheTerrainHeightPlusItsLift) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	Node3D *creature = memnew(Node3D);
	// The node joins the tree before its global position is set, because Godot's global transforms
	// need a node inside the tree.
	scene_root()->add_child(creature);
	creature->set_global_position(Vector3(-20.0f, 40.0f, -30.0f));
	snap_to_terrain(creature, terrain, 0.01f);
	EXPECT_EQ(creature->get_global_position(), Vector3(-20.0f, terrain->height_at(-20.0f, -30.0f) + 0.01f, -30.0f));
	// With no terrain the call leaves the node alone, so the height from the snap above must still
	// stand.
	snap_to_terrain(creature, nullptr, 0.01f);
	EXPECT_FLOAT_EQ(creature->get_global_position().y, terrain->height_at(-20.0f, -30.0f) + 0.01f);
}

TEST_F(TerrainPlacementTest, TheGroundSnapStandsOnTheTerrainWithItsLift) {
	Node3D *prop = add_node3d("Prop", scene_root());
	prop->set_position(Vector3(3.0f, 9.0f, -4.0f));
	EXPECT_EQ(snap_to_ground(prop, Lookup::SIBLING, 0.03f), nullptr);
	EXPECT_FLOAT_EQ(prop->get_global_position().y, 9.0f);

	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	EXPECT_EQ(snap_to_ground(prop, Lookup::SIBLING, 0.03f), terrain);
	const Vector3 at = prop->get_global_position();
	EXPECT_FLOAT_EQ(at.x, 3.0f);
	EXPECT_FLOAT_EQ(at.z, -4.0f);
	EXPECT_FLOAT_EQ(at.y, terrain->height_at(3.0f, -4.0f) + 0.03f);

	// Below a parent that holds no terrain, only the root search finds it.
	Node3D *camp = add_node3d("Camp", scene_root());
	Node3D *deep = add_node3d("Deep", camp);
	EXPECT_EQ(find_terrain(deep, Lookup::SIBLING), nullptr);
	EXPECT_EQ(find_terrain(deep, Lookup::FROM_ROOT), terrain);
}

TEST_F(TerrainPlacementTest, TheBuilderNameIsTriedOnlyWhenAskedAndOnlyAfterTerrain) {
	Node3D *prop = add_node3d("Prop", scene_root());
	TerrainBuilder *builder = add_idle<TerrainBuilder>("TerrainBuilder");
	EXPECT_EQ(find_terrain(prop, Lookup::SIBLING), nullptr);
	EXPECT_EQ(find_terrain(prop, Lookup::SIBLING, true), builder);
	// A "Terrain" that is no terrain counts as missing.
	Node3D *impostor = add_node3d("Terrain", scene_root());
	EXPECT_EQ(find_terrain(prop, Lookup::SIBLING, true), builder);
	// The impostor leaves before the real one is added: Godot renames a sibling whose name is
	// taken, and the lookup by name would then miss it.
	scene_root()->remove_child(impostor);
	memdelete(impostor);

	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	EXPECT_EQ(find_terrain(prop, Lookup::SIBLING, true), terrain);
	NodeRef<TerrainBuilder> held;
	EXPECT_EQ(keep_terrain(held, prop, Lookup::SIBLING), terrain);
	scene_root()->remove_child(terrain);
	memdelete(terrain);
	// The reference last pointed at the node just freed. It must come back empty rather than
	// dangling, and without the flag the remaining TerrainBuilder is not accepted.
	EXPECT_EQ(keep_terrain(held, prop, Lookup::SIBLING), nullptr);
	EXPECT_EQ(keep_terrain(held, prop, Lookup::SIBLING, true), builder);
}

TEST_F(TerrainPlacementTest, ASettledCreatureHoldsItsSiblingsAndStandsOnTheGround) {
	add_sky();
	add_player(Vector3(1, 0, 1));
	TerrainBuilder *builder = add_idle<TerrainBuilder>("TerrainBuilder");
	Node3D *creature = add_node3d("Creature", scene_root());
	creature->set_position(Vector3(5.0f, 30.0f, 7.0f));
	NodeRef<SkyCycle> held_sky;
	NodeRef<Node3D> held_player;
	// The only terrain here is named TerrainBuilder, so the height check passes only if settling
	// also tries that name.
	settle_creature(creature, held_sky, held_player, 0.01f);
	EXPECT_EQ(held_sky.get(), sky);
	EXPECT_EQ(held_player.get(), player);
	EXPECT_FLOAT_EQ(creature->get_global_position().y, builder->height_at(5.0f, 7.0f) + 0.01f);

	Node3D *loose = memnew(Node3D);
	loose->set_position(Vector3(0, 4, 0));
	// This node is never put in the tree, so settling must leave its height at 4 and keep the sky
	// already held.
	settle_creature(loose, held_sky, held_player, 0.01f);
	EXPECT_EQ(held_sky.get(), sky);
	EXPECT_FLOAT_EQ(loose->get_position().y, 4.0f);
	memdelete(loose);
}

} // namespace
