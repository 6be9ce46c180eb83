// The still props side by side: the willow by the lake, the rose arch on the cabin path, the candle-lit
// window sill and writing desk, and the three still sets of toys, games and winter things.

#include "props/rose_arch.h"
#include "props/scene_reach.h"
#include "props/still_prop_fixture.h"
#include "props/willow_tree.h"
#include "props/window_sill.h"
#include "props/writing_desk.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>

#include <string>
#include <vector>

using namespace godot;

namespace {

std::vector<StillRow> still_rows() {
	return {
		{ "WillowTree", true, true, 0.4f, { { "get_strand_count", 40 } } },
		{ "RoseArch", true, true, -1.0f, { { "get_item_types", 5 } } },
		{ "WindowSill", false, true, 3.14159f, { { "get_item_types", 5 }, { "get_flame_on", true } } },
		{ "WritingDesk", false, true, 1.5708f, { { "get_item_types", 5 }, { "get_flame_on", true } } },
		{ "WoodenToys", true, false, -1.0f, { { "get_item_types", 5 } } },
		{ "TabletopGames", true, false, -1.0f, { { "get_item_types", 5 } } },
		{ "WinterGear", true, false, -1.0f, { { "get_item_types", 5 } } },
	};
}

void count_toon_materials(Node *p_node, int &r_with, int &r_without) {
	auto count = [&](const Ref<Material> &p_material) {
		Ref<ShaderMaterial> toon = p_material;
		if (toon.is_valid()) {
			(toon->get_shader().is_valid() ? r_with : r_without)++;
		}
	};
	if (GeometryInstance3D *geometry = Object::cast_to<GeometryInstance3D>(p_node)) {
		count(geometry->get_material_override());
	}
	if (MeshInstance3D *mesh = Object::cast_to<MeshInstance3D>(p_node)) {
		if (mesh->get_mesh().is_valid()) {
			count(mesh->get_mesh()->surface_get_material(0));
		}
	}
	for (int i = 0; i < p_node->get_child_count(); i++) {
		count_toon_materials(p_node->get_child(i), r_with, r_without);
	}
}

// Every transform below p_node, in tree order.
void collect_transforms(Node *p_node, std::vector<Transform3D> &r_transforms) {
	for (int i = 0; i < p_node->get_child_count(); i++) {
		if (Node3D *child = Object::cast_to<Node3D>(p_node->get_child(i))) {
			r_transforms.push_back(child->get_transform());
		}
		collect_transforms(p_node->get_child(i), r_transforms);
	}
}

} // namespace

TEST_F(StillPropTest, InsideTheEditorNothingIsBuiltMovedOrProcessed) {
	add_idle<TerrainBuilder>("Terrain");
	for (const StillRow &row : still_rows()) {
		standin::set_editor_hint(true);
		Node3D *prop = add_prop(row.cls, Vector3(18, 4, 21), STILL_SCENE_TURN);
		standin::set_editor_hint(false);
		step(3);
		EXPECT_EQ(prop->get_child_count(), 0) << row.cls;
		EXPECT_FALSE(prop->is_processing()) << row.cls;
		EXPECT_EQ(prop->get_position(), Vector3(18, 4, 21)) << row.cls;
		EXPECT_NEAR(prop->get_rotation().y, 0.25f, 1e-6f) << row.cls;
		expect_answers(prop, row);
		prop->queue_free();
		step(1);
	}
}

TEST_F(StillPropTest, EachStandsOnTheTerrainFoundFromTheRootAndTakesItsOwnTurn) {
	// The terrain two levels away, not a sibling of any prop.
	Node3D *world = memnew(Node3D);
	world->set_name("World");
	scene_root()->add_child(world);
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain", world);
	Node3D *yard = memnew(Node3D);
	yard->set_name("Yard");
	scene_root()->add_child(yard);
	for (const StillRow &row : still_rows()) {
		SCOPED_TRACE(row.cls);
		Node3D *prop = add_prop(row.cls, Vector3(-18.5f, 4, 20.5f), STILL_SCENE_TURN, yard);
		const Vector3 at = prop->get_global_position();
		EXPECT_FLOAT_EQ(at.x, -18.5f);
		EXPECT_FLOAT_EQ(at.z, 20.5f);
		EXPECT_FLOAT_EQ(at.y, row.snaps ? terrain->height_at(-18.5f, 20.5f) : 4.0f);
		EXPECT_NEAR(prop->get_rotation().y, row.yaw < 0.0f ? 0.25f : row.yaw, 1e-6f);
		EXPECT_GT(prop->get_child_count(), 0);
		EXPECT_EQ(prop->is_processing(), row.processes);
		expect_answers(prop, row);
		prop->queue_free();
		step(1);
	}
}

TEST_F(StillPropTest, AloneEachBuildsKeepsItsPlaceAndTheStillSetsNeverMove) {
	for (const StillRow &row : still_rows()) {
		SCOPED_TRACE(row.cls);
		Node3D *prop = add_prop(row.cls, Vector3(3, 1.5f, -2), STILL_SCENE_TURN);
		std::vector<Transform3D> built;
		collect_transforms(prop, built);
		step(90);
		EXPECT_EQ(prop->get_position(), Vector3(3, 1.5f, -2));
		expect_answers(prop, row);
		if (!row.processes) {
			std::vector<Transform3D> later;
			collect_transforms(prop, later);
			EXPECT_EQ(later, built);
		}
		prop->queue_free();
		step(1);
	}
}

TEST_F(StillPropTest, WithoutTheToonShaderThePiecesKeepMaterialsWithoutAShader) {
	for (bool with_shader : { true, false }) {
		if (!with_shader) {
			use_res_dir(temp_dir());
		}
		for (const StillRow &row : still_rows()) {
			Node3D *prop = add_prop(row.cls, Vector3(), STILL_SCENE_TURN);
			int with = 0;
			int without = 0;
			count_toon_materials(prop, with, without);
			EXPECT_GT(with_shader ? with : without, 5) << row.cls << " " << with_shader;
			EXPECT_EQ(with_shader ? without : with, 0) << row.cls << " " << with_shader;
			prop->queue_free();
			step(1);
		}
	}
}

TEST_F(StillPropTest, TheMainSceneSetsThemByTheLakeAndTheCabinOffEveryUsablesReach) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	const std::vector<SceneUsable> usables = main_scene_usables();
	for (const StillRow &row : still_rows()) {
		SCOPED_TRACE(row.cls);
		const ScenePlacement placed = main_scene_placement<Node3D>(row.cls);
		ASSERT_TRUE(placed.found);
		const Vector3 at = placed.position;
		if (row.cls != std::string("WindowSill")) {
			EXPECT_NEAR(at.y, terrain->height_at(at.x, at.z), 0.005f);
			EXPECT_GT(at.y, terrain->water_level + 0.2f);
		}
		for (const SceneUsable &usable : usables) {
			// The sill lies in the window whose shutters are used from outside.
			if (usable.position != Vector3() && row.cls != std::string("WindowSill")) {
				EXPECT_GE(at.distance_to(usable.position), usable.reach) << String(usable.path).utf8().get_data();
			}
		}
	}
	// The willow on the big lake's shore, its crown over the water.
	const Vector3 willow = main_scene_placement<Node3D>("WillowTree").position;
	EXPECT_LT(terrain->height_at(willow.x + 1.2f, willow.z - 1.2f), terrain->water_level);
	// The sill board lies on the inner ledge of the front left window (its top 1.55 m above the homestead's
	// origin), its back to the window's glow pane at local z 3.585.
	const Vector3 sill = main_scene_placement<Node3D>("WindowSill").position;
	EXPECT_TRUE(sill.is_equal_approx(Vector3(12, 0.35f, 8) + Vector3(-2.4f, 1.55f + 0.025f, 3.435f)));
	EXPECT_LT(sill.z - 8.0f + 0.14f, 3.585f);
	// The arch stands on the way south from the cabin door.
	const Vector3 arch = main_scene_placement<Node3D>("RoseArch").position;
	EXPECT_NEAR(arch.x, 12.0f, 0.5f);
	EXPECT_GT(arch.z, 13.5f);
	// The desk, the toys and the games in the yard before the cabin, where the reaches leave room.
	for (const char *cls : { "WritingDesk", "WoodenToys", "TabletopGames" }) {
		const Vector3 at = main_scene_placement<Node3D>(cls).position;
		EXPECT_TRUE(at.x >= 8.0f && at.x <= 17.0f && at.z >= 14.0f && at.z <= 18.0f) << cls;
	}
}
