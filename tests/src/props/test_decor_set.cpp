/*
 * Checks six decoration sets that each build a fixed list of child pieces on entering the scene.
 * The tests address pieces by child index, so reordering a set's pieces breaks them even if the
 * scene looks the same. They cover piece counts, ground snapping, per-frame processing, the editor
 * case where nothing is built, and sampled positions and materials. The last test reads placements
 * from the main scene and compares them with the terrain, the porch and the front wall.
 */
#include "props/camp_gear.h"
#include "props/crate_stack.h"
#include "props/decor_pattern_fixture.h"
#include "props/dock_trinkets.h"
#include "props/doorstep_box.h"
#include "props/entryway_shelf.h"
#include "props/fishing_gear.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/core/math.hpp>

#include <string>

using namespace godot;

namespace {

// The piece must exist. The result is a null reference if its material is of another class, so
// callers assert is_valid before using it.
Ref<StandardMaterial3D> standard_of(Node *p_set, int p_index) {
	return piece(p_set, p_index)->get_mesh()->surface_get_material(0);
}

// A piece without a shader material gives the default black, which matches none of the expected
// colours, so the comparison fails instead of crashing.
Color toon_albedo(Node *p_set, int p_index) {
	Ref<ShaderMaterial> material = piece(p_set, p_index)->get_mesh()->surface_get_material(0);
	return material.is_valid() ? Color(material->get_shader_parameter("albedo")) : Color();
}

} // namespace

TEST_F(DecorPatternTest, EachSetBuildsItsTableOnceAndOnlyTheLampSetsProcess) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	const struct {
		const char *cls;
		int pieces;
		bool snaps;
		bool lamp;
	} table[] = {
		{ "CampGear", 12, true, true },
		{ "CrateStack", 6, true, false },
		{ "DockTrinkets", 23, true, true },
		{ "DoorstepBox", 15, false, false },
		{ "EntrywayShelf", 21, false, false },
		{ "FishingGear", 17, true, false },
	};
	const Vector3 place(26.0f, 4.0f, -9.0f);
	for (const auto &row : table) {
		SCOPED_TRACE(row.cls);
		// Created outside the tree, so this shows that the item types are known before anything is
		// built. No parent owns the object, so it has to be deleted by hand.
		Object *fresh = ClassDB::instantiate(row.cls);
		EXPECT_EQ(int(fresh->call("get_item_types")), 5);
		memdelete(fresh);
		Node3D *set = add_set(row.cls, place);
		EXPECT_EQ(set->get_child_count(), row.pieces);
		EXPECT_EQ(set->is_processing(), row.lamp);
		EXPECT_EQ(set->has_method("get_lamp_on"), row.lamp);
		EXPECT_EQ(int(set->call("get_item_types")), 5);
		// The height of 4 is a marker: sets that snap must leave it for the ground, the other two
		// must keep it.
		EXPECT_FLOAT_EQ(set->get_global_position().y, row.snaps ? terrain->height_at(place.x, place.z) : 4.0f);
		// queue_free only takes effect when the frame ends, so a step runs before the next set is
		// added.
		set->queue_free();
		step();
	}
}

TEST_F(DecorPatternTest, InTheEditorNoSetBuildsOrProcesses) {
	// The hint outlives this test unless it is cleared at the end. The checks in between are
	// EXPECTs, which carry on after a failure, so the reset is still reached; an ASSERT here could
	// leave later tests in editor mode.
	standin::set_editor_hint(true);
	for (const char *cls : { "CampGear", "CrateStack", "DockTrinkets", "DoorstepBox", "EntrywayShelf", "FishingGear" }) {
		Node3D *set = add_set(cls, Vector3());
		EXPECT_EQ(set->get_child_count(), 0) << cls;
		EXPECT_FALSE(set->is_processing()) << cls;
		EXPECT_EQ(int(set->call("get_item_types")), 5) << cls;
	}
	standin::set_editor_hint(false);
}

// A few pieces of each table where a loop or a special material could go wrong.
TEST_F(DecorPatternTest, LoopedPiecesAndSpecialMaterialsLandWhereTheTablesPutThem) {
	Node3D *dock = add_set("DockTrinkets", Vector3());
	Node3D *box = add_set("DoorstepBox", Vector3());
	Node3D *shelf = add_set("EntrywayShelf", Vector3());
	Node3D *gear = add_set("FishingGear", Vector3());
	Node3D *camp = add_set("CampGear", Vector3());

	// Rope coil: three turns of one mesh, each tighter and higher.
	for (int i = 0; i < 3; i++) {
		MeshInstance3D *turn = piece(dock, 1 + i);
		// The last turn, i = 2, is at 0.055 + 0.036 = 0.091 with its width down to 0.84.
		EXPECT_NEAR(turn->get_position().y, 0.055f + 0.018f * i, 1e-6f) << i;
		EXPECT_TRUE(turn->get_scale().is_equal_approx(Vector3(1 - 0.08f * i, 1, 1 - 0.08f * i))) << i;
		EXPECT_EQ(turn->get_mesh(), piece(dock, 1)->get_mesh()) << i;
	}
	// Piece 4 is the first after the coil, and its different mesh shows that the loop stopped at
	// three turns.
	EXPECT_NE(piece(dock, 4)->get_mesh(), piece(dock, 1)->get_mesh());
	EXPECT_TRUE(piece(dock, 6)->get_position().is_equal_approx(Vector3(0.15f, 0.2f, 0.05f)));

	const struct {
		Node3D *set;
		int index;
		Vector3 position;
		Color color;
	} spots[] = {
		{ box, 12, Vector3(0.21f, 0.47f, -0.1f), Color(0.86f, 0.44f, 0.48f) },
		{ box, 13, Vector3(0.18f + 0.03f * std::cos(2.1f), 0.47f, -0.1f + 0.03f * std::sin(2.1f)), Color(0.92f, 0.82f, 0.52f) },
		{ box, 4, Vector3(0.01f, 0.38f, -0.04f), Color(0.94f, 0.94f, 0.9f) },
		{ gear, 11, Vector3(-0.21f, 0.24f, -0.35f), Color(0.86f, 0.3f, 0.24f) },
		{ gear, 12, Vector3(-0.25f + 0.04f * std::cos(2.1f), 0.24f, -0.35f + 0.04f * std::sin(2.1f)), Color(0.92f, 0.9f, 0.84f) },
		{ shelf, 8, Vector3(-0.03f, 0.33f, -0.08f), Color(0.78f, 0.68f, 0.36f) },
		{ shelf, 11, Vector3(0.03f, 0.28f, -0.08f), Color(0.78f, 0.68f, 0.36f) },
		{ shelf, 16, Vector3(0.38f, 0.05f, 0), Color(0.6f, 0.38f, 0.32f) },
		{ camp, 1, Vector3(0.1f, 0.4f, 0.05f), Color(0.8f, 0.84f, 0.82f) },
	};
	// Two rows trace loops that set pieces around a circle 2.1 rad apart. In the box the centre is
	// (0.18, -0.1) and the radius 0.03: piece 12 at angle 0 gets x = 0.21, and piece 13 gets 0.18
	// + 0.03 * cos 2.1 = 0.165.
	for (const auto &spot : spots) {
		SCOPED_TRACE(std::string(String(spot.set->get_name()).utf8().get_data()) + " " + std::to_string(spot.index));
		ASSERT_NE(piece(spot.set, spot.index), nullptr);
		EXPECT_TRUE(piece(spot.set, spot.index)->get_position().is_equal_approx(spot.position));
		EXPECT_TRUE(toon_albedo(spot.set, spot.index).is_equal_approx(spot.color));
	}

	// The mirror is the shelf's only metal; the net shows both faces; lamp glass is see-through.
	Ref<StandardMaterial3D> mirror = standard_of(shelf, 20);
	ASSERT_TRUE(mirror.is_valid());
	EXPECT_FLOAT_EQ(mirror->get_metallic(), 0.8f);
	EXPECT_FLOAT_EQ(mirror->get_roughness(), 0.08f);
	// The mirror is 15 mm in front of piece 19, towards +z.
	EXPECT_NEAR(piece(shelf, 20)->get_position().z - piece(shelf, 19)->get_position().z, 0.015f, 1e-6f);
	Ref<StandardMaterial3D> net = standard_of(gear, 8);
	ASSERT_TRUE(net.is_valid());
	EXPECT_EQ(net->get_cull_mode(), BaseMaterial3D::CULL_DISABLED);
	EXPECT_EQ(net->get_transparency(), BaseMaterial3D::TRANSPARENCY_ALPHA);
	Ref<StandardMaterial3D> glass = standard_of(camp, 4);
	ASSERT_TRUE(glass.is_valid());
	EXPECT_EQ(glass->get_transparency(), BaseMaterial3D::TRANSPARENCY_ALPHA);
	EXPECT_FLOAT_EQ(glass->get_albedo().a, 0.45f);
	Ref<StandardMaterial3D> flame = standard_of(camp, 6);
	ASSERT_TRUE(flame.is_valid());
	// Unshaded and exempt from fog, the flame keeps its own colour whatever the light or weather.
	EXPECT_EQ(flame->get_shading_mode(), BaseMaterial3D::SHADING_MODE_UNSHADED);
	EXPECT_TRUE(flame->get_flag(BaseMaterial3D::FLAG_DISABLE_FOG));
	// The log lies along x.
	EXPECT_NEAR(piece(camp, 0)->get_transform().basis.get_column(1).x, -1.0f, 1e-6f);
}

// The main scene stands the snapping sets on dry ground, and the box and the shelf (which never snap) on
// the porch deck and on the front wall beside the door.
TEST_F(DecorPatternTest, TheMainSceneSetsThemOnDryGroundAndOnThePorch) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	const struct {
		const char *name;
		ScenePlacement placement;
	} grounded[] = {
		{ "CampGear", main_scene_placement<CampGear>("CampGear") },
		{ "CrateStack", main_scene_placement<CrateStack>("CrateStack") },
		{ "DockTrinkets", main_scene_placement<DockTrinkets>("DockTrinkets") },
		{ "FishingGear", main_scene_placement<FishingGear>("FishingGear") },
	};
	for (const auto &row : grounded) {
		SCOPED_TRACE(row.name);
		ASSERT_TRUE(row.placement.found);
		const Vector3 p = row.placement.position;
		// The stored height already agrees with the ground to 5 mm, so snapping barely moves the
		// set when the scene runs.
		EXPECT_NEAR(p.y, terrain->height_at(p.x, p.z), 0.005f);
		EXPECT_GT(p.y, terrain->water_level + 0.1f);
		EXPECT_GT(Vector2(p.x, p.z).distance_to(Vector2(0, -28)), 5.0f);
	}
	// The porch deck's top is 0.355 m, from the front wall's face at z 11.725 to its edge at 13.45; the
	// door's alcove spans x 10.9 to 13.1 in that wall.
	const ScenePlacement box = main_scene_placement<DoorstepBox>("DoorstepBox");
	const ScenePlacement shelf = main_scene_placement<EntrywayShelf>("EntrywayShelf");
	ASSERT_TRUE(box.found);
	ASSERT_TRUE(shelf.found);
	EXPECT_FLOAT_EQ(box.position.y, 0.355f);
	// 0.17 is taken as the box's reach either way in z, so its centre must lie between 11.895 and
	// 13.28 to clear the wall and stay on the deck.
	EXPECT_GT(box.position.z - 0.17f, 11.725f);
	EXPECT_LT(box.position.z + 0.17f, 13.45f);
	// The shelf's underside, 0.13 below its origin, must be at least half a metre above the deck,
	// so the origin is above 0.985.
	EXPECT_GT(shelf.position.y - 0.13f, 0.355f + 0.5f);
	// The back, 0.11 behind the origin, must meet the wall face within 2 cm, which puts the origin
	// near z 11.835.
	EXPECT_NEAR(shelf.position.z - 0.11f, 11.725f, 0.02f);
	// Half the alcove is 1.1 and half the shelf 0.45, so the shelf's centre must be more than 1.55
	// from the door's centre at x 12.
	EXPECT_GT(std::fabs(shelf.position.x - 12.0f) - 0.45f, 1.1f);
}
