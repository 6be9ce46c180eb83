/*
 * Exercises the helpers that props share: finding another node by name and class, holding on to it
 * between frames, standing on the terrain, passing a hint to the director and detecting the
 * editor. The tests build small trees in which BESIDE searches the prop's own parent while
 * FROM_ROOT reaches the scene root, then add, rename or free nodes between calls to show when an
 * answer may change.
 */
#include "props/prop_habits.h"

#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/node3d.hpp>

using namespace godot;

namespace {

class PropHabitsTest : public WildlifeTest {
protected:
	Node3D *add_node3d(const char *p_name, Node *p_parent) {
		Node3D *node = memnew(Node3D);
		node->set_name(p_name);
		p_parent->add_child(node);
		return node;
	}
};

TEST_F(PropHabitsTest, NeighboursAreFoundBesideOrFromTheRoot) {
	Node3D *camp = add_node3d("Camp", scene_root());
	Node3D *prop = add_node3d("Prop", camp);
	Node3D *far_sky = add_node3d("SkyCycle", scene_root());

	// The only SkyCycle so far hangs from the root, outside Camp, so the search among the prop's
	// siblings must miss it.
	EXPECT_EQ(find_neighbour<Node3D>(prop, "SkyCycle", Lookup::BESIDE), nullptr);
	EXPECT_EQ(find_neighbour<Node3D>(prop, "SkyCycle", Lookup::FROM_ROOT), far_sky);
	Node3D *near_sky = add_node3d("SkyCycle", camp);
	EXPECT_EQ(find_neighbour<Node3D>(prop, "SkyCycle", Lookup::BESIDE), near_sky);
	// A node of another class under the name counts as missing.
	EXPECT_EQ(find_neighbour<TerrainBuilder>(prop, "SkyCycle", Lookup::BESIDE), nullptr);
}

TEST_F(PropHabitsTest, AHeldNeighbourIsRetriedUntilFoundThenKeptWhileItLives) {
	Node3D *prop = add_node3d("Prop", scene_root());
	NodeRef<Node3D> ref;
	EXPECT_EQ(hold_neighbour(ref, prop, "Player", Lookup::FROM_ROOT), nullptr);

	Node3D *first = add_node3d("Player", scene_root());
	EXPECT_EQ(hold_neighbour(ref, prop, "Player", Lookup::FROM_ROOT), first);
	// Renamed away, it is still the one held.
	first->set_name("Wanderer");
	EXPECT_EQ(hold_neighbour(ref, prop, "Player", Lookup::FROM_ROOT), first);

	first->queue_free();
	// Freeing is queued, so a frame has to pass before the held node is really gone. Without this
	// step the reference would still return the first Player.
	step();
	Node3D *second = add_node3d("Player", scene_root());
	EXPECT_EQ(hold_neighbour(ref, prop, "Player", Lookup::FROM_ROOT), second);
}

TEST_F(PropHabitsTest, TheGroundSnapStandsOnTheTerrainWithItsLift) {
	Node3D *prop = add_node3d("Prop", scene_root());
	prop->set_position(Vector3(3.0f, 9.0f, -4.0f));
	// With no terrain the call returns null and leaves the height at 9, rather than dropping the
	// prop to 0.03.
	EXPECT_EQ(snap_to_ground(prop, Lookup::BESIDE, 0.03f), nullptr);
	EXPECT_FLOAT_EQ(prop->get_global_position().y, 9.0f);

	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	EXPECT_EQ(snap_to_ground(prop, Lookup::BESIDE, 0.03f), terrain);
	const Vector3 at = prop->get_global_position();
	EXPECT_FLOAT_EQ(at.x, 3.0f);
	EXPECT_FLOAT_EQ(at.z, -4.0f);
	EXPECT_FLOAT_EQ(at.y, terrain->height_at(3.0f, -4.0f) + 0.03f);

	// Below a parent that holds no terrain, only the root search finds it.
	Node3D *camp = add_node3d("Camp", scene_root());
	Node3D *deep = add_node3d("Deep", camp);
	EXPECT_EQ(find_terrain(deep, Lookup::BESIDE), nullptr);
	EXPECT_EQ(find_terrain(deep, Lookup::FROM_ROOT), terrain);
}

TEST_F(PropHabitsTest, AHintGoesToTheDirectorWhenThereIsOne) {
	Node3D *prop = add_node3d("Prop", scene_root());
	EXPECT_FALSE(flash_hint(prop, "你好", 2.0f, Lookup::BESIDE));
	add_director();
	EXPECT_TRUE(flash_hint(prop, "你好", 2.5f, Lookup::FROM_ROOT));
	ASSERT_EQ(director->hints.size(), 1u);
	// The text is compared after UTF-8 decoding, because a plain char pointer given to String is
	// read as Latin-1 and would garble these characters.
	EXPECT_EQ(director->hints[0].first, String::utf8("你好"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.5f);
}

TEST_F(PropHabitsTest, TheEditorIsToldApart) {
	EXPECT_FALSE(prop_in_editor());
	standin::set_editor_hint(true);
	EXPECT_TRUE(prop_in_editor());
	// Put back before the test ends, so that the editor state does not carry over into later
	// tests.
	standin::set_editor_hint(false);
}

} // namespace
