/*
 * Runs a table of nine garden props through two checks: how each stands and is reached when built
 * in a test scene, and where the main scene puts it. The first test builds the prop through the
 * row's `make`; the second uses only the name. A prop added to garden_rows() is therefore covered
 * by both.
 */
#include "props/garden_prop_fixture.h"
#include "props/scarecrow.h"
#include "props/scene_reach.h"
#include "props/signpost.h"
#include "props/snowman.h"
#include "props/sprinkler.h"
#include "props/stone_cairn.h"
#include "props/sundial.h"
#include "props/telescope.h"
#include "props/workbench.h"
#include "props/yarn_basket.h"
#include "wildlife_test_support.h"

#include <cmath>
#include <functional>
#include <vector>

using namespace godot;

namespace {

// One row per prop: how it is made, where the player's scan measures from, how far it reaches and how
// high above the ground its origin stands (NAN: it keeps the scene's height).
struct GardenRow {
	const char *name;
	// Returning the base class lets one loop handle unrelated prop types. The parent node passed
	// in owns the result.
	std::function<Interactable *(Node *)> make;
	Vector3 interact_offset;
	float reach;
	float lift;
};

// The position is set before add_child, since a prop finds its ground height on entering the tree.
// The height of 4 should survive only in the NAN rows.
template <class T>
Interactable *make_at(Node *p_parent, const char *p_name) {
	T *prop = memnew(T);
	prop->set_name(p_name);
	prop->set_position(Vector3(5, 4, -3));
	p_parent->add_child(prop);
	return prop;
}

std::vector<GardenRow> garden_rows() {
	return {
		{ "Scarecrow", [](Node *p) { return make_at<Scarecrow>(p, "Scarecrow"); }, Vector3(0, 1.4f, 0), 2.6f, NAN },
		{ "Signpost", [](Node *p) { return make_at<Signpost>(p, "Signpost"); }, Vector3(0, 1.2f, 0), 2.2f, 0.0f },
		{ "Snowman", [](Node *p) { return make_at<Snowman>(p, "Snowman"); }, Vector3(0, 0.7f, 0), 2.6f, 0.01f },
		{ "Sprinkler", [](Node *p) { return make_at<Sprinkler>(p, "Sprinkler"); }, Vector3(0, 0.5f, 0), 2.2f, 0.0f },
		{ "StoneCairn", [](Node *p) { return make_at<StoneCairn>(p, "StoneCairn"); }, Vector3(0, 0.5f, 0), 2.0f, 0.0f },
		{ "Sundial", [](Node *p) { return make_at<Sundial>(p, "Sundial"); }, Vector3(0, 0.85f, 0), 2.2f, 0.0f },
		{ "Telescope", [](Node *p) { return make_at<Telescope>(p, "Telescope"); }, Vector3(0, 0.85f, 0), 2.0f, 0.0f },
		{ "Workbench", [](Node *p) { return make_at<Workbench>(p, "Workbench"); }, Vector3(0, 0.95f, 0), 2.1f, 0.0f },
		{ "YarnBasket", [](Node *p) { return make_at<YarnBasket>(p, "YarnBasket"); }, Vector3(0, 0.22f, 0), 1.8f, NAN },
	};
}

} // namespace

TEST_F(GardenPropTest, EachPropStandsWhereItShouldAndIsUsedFromItsOwnPoint) {
	add_terrain();
	for (const GardenRow &row : garden_rows()) {
		SCOPED_TRACE(row.name);
		Interactable *prop = row.make(scene_root());
		const Vector3 at = prop->get_global_position();
		EXPECT_FLOAT_EQ(at.x, 5.0f);
		EXPECT_FLOAT_EQ(at.z, -3.0f);
		// NAN is not equal even to itself, so the row has to be tested with isnan and not with ==.
		EXPECT_FLOAT_EQ(at.y, std::isnan(row.lift) ? 4.0f : terrain->height_at(5, -3) + row.lift);
		EXPECT_TRUE(prop->get_interact_pos().is_equal_approx(at + row.interact_offset));
		// The call by name goes through the method binding, which has to agree with the direct C++
		// call.
		EXPECT_EQ(Vector3(prop->call("get_interact_pos")), prop->get_interact_pos());
		EXPECT_FLOAT_EQ(float(prop->call("get_interact_distance")), row.reach);
		EXPECT_FALSE(bool(prop->call("requires_line_of_sight")));
		EXPECT_TRUE(prop->is_in_group("interactables"));
		// The step lets the freed prop go before the next one is put on the same spot.
		prop->queue_free();
		step();
	}
}

TEST_F(GardenPropTest, TheMainSceneStandsThemOnLandClearOfEachOtherAndOfTheSpawnPad) {
	add_terrain();
	for (const GardenRow &row : garden_rows()) {
		SCOPED_TRACE(row.name);
		const ScenePlacement placed = main_scene_placement<Interactable>(row.name);
		ASSERT_TRUE(placed.found);
		// Scarecrow and YarnBasket keep the scene's height, so an error here would leave them
		// floating or sunk in the game.
		EXPECT_NEAR(placed.position.y, terrain->height_at(placed.position.x, placed.position.z), 0.005f);
		EXPECT_FALSE(terrain->is_in_lake(placed.position.x, placed.position.z, 0.3f));
		EXPECT_GT(placed.position.y, terrain->water_level + 0.25f);
		// The distance is taken on the ground plane, from x and z only, and exactly 5 m is still
		// too close.
		EXPECT_GT(Vector2(placed.position.x, placed.position.z).distance_to(Vector2(0, -28)), 5.0f);
		EXPECT_EQ(usables_too_close(row.name), std::vector<std::string>());
	}
}
