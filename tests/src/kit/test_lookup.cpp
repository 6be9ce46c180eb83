#include "kit/lookup.h"

#include "wildlife_test_support.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/scene_tree.hpp>

#include <string>
#include <vector>

using namespace godot;

namespace {

class LookupTest : public WildlifeTest {};

TEST_F(LookupTest, NeighboursAreFoundBesideAboveAndFromTheRoot) {
	Node3D *group = memnew(Node3D);
	group->set_name("Meadow");
	scene_root()->add_child(group);
	Node3D *creature = memnew(Node3D);
	group->add_child(creature);
	add_sky();
	add_player(Vector3(1, 2, 3));
	// Not a sky, though it carries the name.
	Node3D *false_sky = memnew(Node3D);
	false_sky->set_name("SkyCycle");
	group->add_child(false_sky);

	EXPECT_EQ(find_sibling<SkyCycle>(creature, "SkyCycle"), nullptr);
	EXPECT_EQ(find_sibling<Node3D>(creature, "SkyCycle"), false_sky);
	EXPECT_EQ(find_beside_parent<SkyCycle>(creature, "SkyCycle"), sky);
	EXPECT_EQ(find_beside_parent<Node3D>(creature, "Player"), player);
	EXPECT_EQ(find_sibling<Node3D>(creature, "Player"), nullptr);
	// The scene's nodes are not owned by the root: the search takes every descendant.
	EXPECT_EQ(find_from_root<Node3D>(creature, "Player"), player);
	EXPECT_EQ(find_from_root<Node3D>(creature, "Nobody"), nullptr);

	Node3D *loose = memnew(Node3D);
	EXPECT_EQ(find_sibling<Node3D>(loose, "Player"), nullptr);
	EXPECT_EQ(find_beside_parent<Node3D>(loose, "Player"), nullptr);
	EXPECT_EQ(find_from_root<Node3D>(loose, "Player"), nullptr);
	EXPECT_EQ(find_sibling<Node3D>(nullptr, "Player"), nullptr);
	memdelete(loose);
}

TEST_F(LookupTest, NeighboursAreFoundBesideOrFromTheRoot) {
	Node3D *camp = add_node3d("Camp", scene_root());
	Node3D *prop = add_node3d("Prop", camp);
	Node3D *far_sky = add_node3d("SkyCycle", scene_root());

	EXPECT_EQ(find_neighbour<Node3D>(prop, "SkyCycle", Lookup::SIBLING), nullptr);
	EXPECT_EQ(find_neighbour<Node3D>(prop, "SkyCycle", Lookup::FROM_ROOT), far_sky);
	Node3D *near_sky = add_node3d("SkyCycle", camp);
	EXPECT_EQ(find_neighbour<Node3D>(prop, "SkyCycle", Lookup::SIBLING), near_sky);
	// A node of another class under the name counts as missing.
	EXPECT_EQ(find_neighbour<TerrainBuilder>(prop, "SkyCycle", Lookup::SIBLING), nullptr);
}

// One scene in which every scope finds a different node under the same name, so a scope that searched
// in the wrong place, in the wrong order or without its cast would answer with another node:
//   Main
//     Early / Player        the first "Player" from the root
//     Meadow
//       Creature            the node that looks
//       Grove / Player      the first "Player" below Meadow
//       Player              a plain Node: Meadow's own child, but no Node3D
//       SkyCycle            a plain Node3D carrying the sky's name
//     Player                Main's own child
//     SkyCycle              the sky
TEST_F(LookupTest, EachScopeFindsTheNodeItsRuleNames) {
	Node3D *early = add_node3d("Early", scene_root());
	Node3D *first_from_root = add_node3d("Player", early);
	Node3D *meadow = add_node3d("Meadow", scene_root());
	Node3D *creature = add_node3d("Creature", meadow);
	Node3D *grove = add_node3d("Grove", meadow);
	Node3D *first_below_meadow = add_node3d("Player", grove);
	Node *plain_player = memnew(Node);
	plain_player->set_name("Player");
	meadow->add_child(plain_player);
	add_node3d("SkyCycle", meadow);
	Node3D *main_player = add_node3d("Player", scene_root());
	add_sky();

	const struct {
		const char *what;
		Lookup lookup;
		Node *expected;
	} cases[] = {
		{ "the sibling is no Node3D", Lookup::SIBLING, nullptr },
		{ "the grandparent's child", Lookup::BESIDE_PARENT, main_player },
		{ "the sibling is passed over for the first one below the parent", Lookup::BELOW_PARENT, first_below_meadow },
		{ "the first one from the root", Lookup::FROM_ROOT, first_from_root },
		{ "without a current scene, the first one from the root", Lookup::CURRENT_SCENE, first_from_root },
		{ "the nearest ancestor's child that is a Node3D", Lookup::ON_ANCESTORS, main_player },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(find_neighbour<Node3D>(creature, "Player", c.lookup), c.expected) << c.what;
	}
	// As a plain Node the parent's own child comes first.
	EXPECT_EQ(find_neighbour<Node>(creature, "Player", Lookup::SIBLING), plain_player);
	EXPECT_EQ(find_neighbour<Node>(creature, "Player", Lookup::BELOW_PARENT), plain_player);
	EXPECT_EQ(find_neighbour<SkyCycle>(creature, "SkyCycle", Lookup::ON_ANCESTORS), sky);

	scene_root()->get_tree()->set_current_scene(meadow);
	EXPECT_EQ(find_neighbour<Node3D>(creature, "Player", Lookup::CURRENT_SCENE), first_below_meadow);
	EXPECT_EQ(current_scene_root(creature), meadow);
	scene_root()->get_tree()->set_current_scene(nullptr);

	Node3D *loose = memnew(Node3D);
	for (const auto &c : cases) {
		EXPECT_EQ(find_neighbour<Node>(loose, "Player", c.lookup), nullptr) << "outside the tree: " << c.what;
		EXPECT_EQ(find_neighbour<Node>(nullptr, "Player", c.lookup), nullptr) << "no node: " << c.what;
	}
	EXPECT_EQ(current_scene_root(loose), nullptr);
	memdelete(loose);
}

TEST_F(LookupTest, AHeldNeighbourFreedLaterIsLookedForAgain) {
	Node3D *creature = memnew(Node3D);
	scene_root()->add_child(creature);
	add_player(Vector3());
	NodeRef<Node3D> held;
	int lookups = 0;
	auto find = [&]() {
		lookups++;
		return find_sibling<Node3D>(creature, "Player");
	};
	EXPECT_EQ(keep_or_find(held, find), player);
	EXPECT_EQ(keep_or_find(held, find), player);
	EXPECT_EQ(lookups, 1);

	scene_root()->remove_child(player);
	memdelete(player);
	EXPECT_EQ(keep_or_find(held, find), nullptr);
	EXPECT_EQ(keep_or_find(held, find), nullptr);
	EXPECT_EQ(lookups, 3);
	Node3D *next = add_player(Vector3());
	EXPECT_EQ(keep_or_find(held, find), next);
	EXPECT_EQ(lookups, 4);
}

TEST_F(LookupTest, AHeldNeighbourIsRetriedUntilFoundThenKeptWhileItLives) {
	Node3D *prop = add_node3d("Prop", scene_root());
	NodeRef<Node3D> ref;
	EXPECT_EQ(keep_neighbour(ref, prop, "Player", Lookup::FROM_ROOT), nullptr);

	Node3D *first = add_node3d("Player", scene_root());
	EXPECT_EQ(keep_neighbour(ref, prop, "Player", Lookup::FROM_ROOT), first);
	// Renamed away, it is still the one held.
	first->set_name("Wanderer");
	EXPECT_EQ(keep_neighbour(ref, prop, "Player", Lookup::FROM_ROOT), first);

	first->queue_free();
	step();
	Node3D *second = add_node3d("Player", scene_root());
	EXPECT_EQ(keep_neighbour(ref, prop, "Player", Lookup::FROM_ROOT), second);
}

TEST_F(LookupTest, DirectorCallsGoByNameAndSkipQuietly) {
	Node3D *creature = memnew(Node3D);
	scene_root()->add_child(creature);
	EXPECT_FALSE(flash_hint(creature, String::utf8("按 E 坐下"), 2.0f, Lookup::SIBLING));
	EXPECT_FALSE(call_if_present(find_sibling<Node>(creature, "GameDirector"), "on_deer_seen"));

	add_director();
	EXPECT_TRUE(flash_hint(creature, String::utf8("按 E 坐下"), 2.0f, Lookup::SIBLING));
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("按 E 坐下"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.0f);
	EXPECT_TRUE(call_if_present(find_sibling<Node>(creature, "GameDirector"), "on_deer_seen"));
	// A method the node lacks is skipped without an engine error.
	EXPECT_TRUE(call_if_present(find_sibling<Node>(creature, "GameDirector"), "on_nothing"));
	EXPECT_EQ(director->events, std::vector<std::string>{ "on_deer_seen" });
}

TEST_F(LookupTest, AHintGoesToTheDirectorWhenThereIsOne) {
	Node3D *prop = add_node3d("Prop", scene_root());
	EXPECT_FALSE(flash_hint(prop, String::utf8("你好"), 2.0f, Lookup::SIBLING));
	add_director();
	EXPECT_TRUE(flash_hint(prop, String::utf8("你好"), 2.5f, Lookup::FROM_ROOT));
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, String::utf8("你好"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.5f);
}

} // namespace
