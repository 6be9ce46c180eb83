#include "props/garden_tools.h"
#include "props/hanging_baskets.h"
#include "props/hearth_tools.h"
#include "props/herb_bundles.h"
#include "props/jar_lights.h"
#include "props/kitchen_pantry.h"
#include "props/pan_rack.h"
#include "props/path_trinkets.h"
#include "props/picnic_food.h"
#include "props/plant_stand.h"
#include "props/quiet_decor_fixture.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

using namespace godot;

// The five still sets and the five that move: what each builds, whether it stands on the ground or keeps
// its scene height, which of them force their facing, and which never process.
TEST_F(QuietDecorTest, EachSetBuildsItsPiecesOnceWhereItBelongs) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_sky();
	const float scene_yaw = 0.7f;
	const struct {
		const char *cls;
		int children;
		bool snaps;
		bool forced_yaw;
		bool processes;
	} table[] = {
		{ "GardenTools", 6, true, false, false },
		{ "HearthTools", 17, false, false, false },
		{ "KitchenPantry", 16, false, true, false },
		{ "PanRack", 15, false, true, false },
		{ "PicnicFood", 27, true, false, false },
		{ "HangingBaskets", 12, false, false, true },
		{ "HerbBundles", 5, false, false, true },
		{ "JarLights", 9, true, false, true },
		{ "PathTrinkets", 12, true, false, true },
		{ "PlantStand", 7, true, false, true },
	};
	float x = 2.0f;
	for (const auto &row : table) {
		SCOPED_TRACE(row.cls);
		x += 1.5f;
		Node3D *prop = add_prop(row.cls, Vector3(x, 4.0f, -9.0f), Vector3(0, scene_yaw, 0));
		EXPECT_EQ(prop->get_child_count(), row.children);
		EXPECT_FLOAT_EQ(prop->get_global_position().y, row.snaps ? terrain->height_at(x, -9.0f) : 4.0f);
		if (row.forced_yaw) {
			EXPECT_EQ(prop->get_rotation().y, -1.5708f);
		} else {
			EXPECT_NEAR(prop->get_rotation().y, scene_yaw, 1e-5f);
		}
		EXPECT_EQ(prop->is_processing(), row.processes);
		// Every still set names its five kinds of item; a missing getter must not pass unseen.
		if (!row.processes) {
			EXPECT_TRUE(prop->has_method("get_item_types"));
		}
		if (prop->has_method("get_item_types")) {
			EXPECT_EQ(int(prop->call("get_item_types")), 5);
		}
		step(3);
		EXPECT_EQ(prop->get_child_count(), row.children);

		// In the editor nothing is built, nothing moves, and the scene's facing stays.
		Node3D *editor_copy = Object::cast_to<Node3D>(ClassDB::instantiate(row.cls));
		editor_copy->set_rotation(Vector3(0, scene_yaw, 0));
		standin::set_editor_hint(true);
		scene_root()->add_child(editor_copy);
		standin::set_editor_hint(false);
		EXPECT_EQ(editor_copy->get_child_count(), 0);
		EXPECT_FALSE(editor_copy->is_processing());
		EXPECT_EQ(editor_copy->get_rotation().y, scene_yaw);
		if (editor_copy->has_method("get_item_types")) {
			EXPECT_EQ(int(editor_copy->call("get_item_types")), 5);
		}
	}
	// The pantry's sixteen pieces are all meshes.
	Node *pantry = scene_root()->get_node_or_null(NodePath("KitchenPantry"));
	ASSERT_NE(pantry, nullptr);
	for (int i = 0; i < pantry->get_child_count(); i++) {
		EXPECT_NE(Object::cast_to<MeshInstance3D>(pantry->get_child(i)), nullptr) << i;
	}
}
