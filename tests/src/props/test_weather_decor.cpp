// The decorative props that follow the weather and the hour, side by side: what each does inside the
// editor, alone in the tree, without the toon shader and on uneven ground.

#include "props/floating_lanterns.h"
#include "props/flower_bed.h"
#include "props/garden_windmill.h"
#include "props/hay_bales.h"
#include "props/icicle_field.h"
#include "props/kitchen_shelf.h"
#include "props/picnic_spot.h"
#include "props/pinwheels.h"
#include "props/pumpkins.h"
#include "props/rain_chain.h"
#include "props/rain_gear.h"
#include "props/reading_corner.h"
#include "props/umbrella_stand.h"
#include "props/weather_station.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include "interactables/interactable.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader_material.hpp>

#include <vector>

using namespace godot;

namespace {

// One prop class and what to expect of it. The tests below that walk the whole set loop over these
// rows, so a new prop gets the editor, fallback, shader, ground and main scene checks by adding
// one row.
struct DecorRow {
	// Used in three ways: as the class to instantiate, as the name given to the node, and as the
	// path looked up in the main scene, so all three have to agree.
	const char *cls;
	// Stands itself on the terrain found from the root.
	bool snaps;
	// What it reports after a few seconds alone in the tree: no sky, terrain, player or homestead.
	std::vector<std::pair<const char *, Variant>> alone;
};

// The table is built anew on each call. A range-for over the result keeps the temporary vector
// alive until its loop ends, so the row references stay valid inside the body.
std::vector<DecorRow> decor_rows() {
	// Expected values are compared exactly, as Variants. A Variant widens a float to double, so
	// fractions need the f suffix: 0.7f widened is not the double 0.7.
	return {
		{ "FloatingLanterns", false, { { "get_lantern_count", 6 }, { "get_lit_count", 0 }, { "get_light_energy", 0.0f } } },
		{ "FlowerBed", true, { { "get_flower_count", 12 }, { "get_open", 1.0f }, { "get_bees_visible", 2 }, { "get_dew_visible", 0 }, { "get_snow_covered", false } } },
		{ "IcicleField", false, { { "get_icicle_count", 0 }, { "get_visible_count", 0 }, { "get_drip_emitting", false }, { "get_drop_ready", true }, { "get_grow", 0.0f } } },
		{ "KitchenShelf", false, { { "get_item_types", 5 }, { "get_flame_on", true }, { "get_steam_on", false } } },
		{ "GardenWindmill", true, { { "get_item_types", 5 }, { "get_snowed", false } } },
		{ "Pinwheels", true, { { "get_count", 3 }, { "get_snow_stopped", false } } },
		{ "Pumpkins", true, { { "get_pumpkin_count", 4 }, { "get_dew_visible", 0 }, { "get_glow_on", false }, { "get_snow_covered", false } } },
		{ "PicnicSpot", true, { { "get_item_count", 17 }, { "get_butterflies_visible", 2 }, { "get_breeze_amp", 0.0f } } },
		{ "HayBales", true, { { "get_bale_count", 3 }, { "get_birds_visible", 2 }, { "get_snow_covered", false } } },
		{ "RainChain", false, { { "get_cup_count", 10 }, { "get_bead_visible", 0 }, { "get_wet_level", 0.0f }, { "get_frost_level", 0.0f }, { "get_trickle_playing", false } } },
		{ "RainGear", true, { { "get_item_types", 5 }, { "get_splashing", false } } },
		{ "ReadingCorner", false, { { "get_item_types", 5 }, { "get_lamp_on", false }, { "get_steam_on", true } } },
		{ "WeatherStation", true, { { "get_item_types", 5 }, { "get_wind", 0.0f }, { "get_rain_level", 0.0f }, { "get_temp_level", 0.7f } } },
		{ "UmbrellaStand", false, { { "get_umbrella_count", 2 }, { "get_drips_on", false }, { "get_wet_level", 0.0f }, { "get_snow_level", 0.0f } } },
	};
}

// Walks the subtree under p_node, which must not be null, and adds to the two counts without
// clearing them, so one pair can sum several subtrees.
void weather_decor_count_toon_materials(Node *p_node, int &r_with, int &r_without) {
	auto count = [&](const Ref<Material> &p_material) {
		// Assigning to a Ref of the narrower type casts, and leaves it null for an empty material
		// or one of another kind. Such surfaces land in neither count.
		Ref<ShaderMaterial> toon = p_material;
		if (toon.is_valid()) {
			(toon->get_shader().is_valid() ? r_with : r_without)++;
		}
	};
	// Reads the material stored on the mesh itself, and only for surface 0. Overrides set on the
	// node are not looked at.
	if (MeshInstance3D *mesh = Object::cast_to<MeshInstance3D>(p_node)) {
		if (mesh->get_mesh().is_valid()) {
			count(mesh->get_mesh()->surface_get_material(0));
		}
	}
	if (MultiMeshInstance3D *many = Object::cast_to<MultiMeshInstance3D>(p_node)) {
		if (many->get_multimesh().is_valid() && many->get_multimesh()->get_mesh().is_valid()) {
			count(many->get_multimesh()->get_mesh()->surface_get_material(0));
		}
	}
	for (int i = 0; i < p_node->get_child_count(); i++) {
		weather_decor_count_toon_materials(p_node->get_child(i), r_with, r_without);
	}
}

} // namespace

class WeatherDecorTest : public WildlifeTest {
protected:
	// Name, position and yaw are set before the node joins the tree, so they are already in place
	// when the prop builds itself. The class must be registered and derive from Node3D, because
	// the cast result is used unchecked.
	Node3D *add_decor(const char *p_cls, const Vector3 &p_position, Node *p_parent = nullptr) {
		Node3D *prop = Object::cast_to<Node3D>(ClassDB::instantiate(p_cls));
		prop->set_name(p_cls);
		prop->set_position(p_position);
		prop->set_rotation(Vector3(0, 0.25f, 0));
		(p_parent ? p_parent : scene_root())->add_child(prop);
		return prop;
	}
	// A homestead beside the props, for the icicles.
	Node3D *add_homestead() {
		// The name matters, since the shader test looks this node up by it. It stands away from
		// the origin, so its own offset shows in whatever is placed relative to it.
		Node3D *homestead = memnew(Node3D);
		homestead->set_name("Homestead");
		homestead->set_position(Vector3(12, 0.35f, 8));
		scene_root()->add_child(homestead);
		return homestead;
	}
};

// The terrain, sky and homestead are all present here, so a prop that ignored the editor hint
// would have something to stand on, follow or hang its pieces from.
TEST_F(WeatherDecorTest, InsideTheEditorNothingIsBuiltMovedOrProcessed) {
	add_idle<TerrainBuilder>("Terrain");
	add_sky()->time_of_day = 0.3f;
	Node3D *homestead = add_homestead();
	for (const DecorRow &row : decor_rows()) {
		// The hint is up only while the prop enters the tree. The frames after it run as in the
		// game, so a prop must have decided on entering to stay idle.
		standin::set_editor_hint(true);
		Node3D *prop = add_decor(row.cls, Vector3(18, 4, 21));
		standin::set_editor_hint(false);
		step(3);
		EXPECT_EQ(prop->get_child_count(), 0) << row.cls;
		EXPECT_FALSE(prop->is_processing()) << row.cls;
		EXPECT_EQ(prop->get_position(), Vector3(18, 4, 21)) << row.cls;
		EXPECT_NEAR(prop->get_rotation().y, 0.25f, 1e-6f) << row.cls;
		// queue_free only marks the node; the frame stepped next deletes it, so the following row
		// starts without this prop.
		prop->queue_free();
		step(1);
	}
	// Pieces hung on the homestead would not show in the prop's own child count, so it is checked
	// separately.
	EXPECT_EQ(homestead->get_child_count(), 0);
	// The kinds of a set are counted even in the editor.
	for (const char *cls : { "KitchenShelf", "GardenWindmill" }) {
		standin::set_editor_hint(true);
		Node3D *prop = add_decor(cls, Vector3());
		standin::set_editor_hint(false);
		EXPECT_EQ(int(prop->call("get_item_types")), 5) << cls;
	}
}

TEST_F(WeatherDecorTest, AloneInTheTreeEachBuildsAndFallsBackQuietly) {
	for (const DecorRow &row : decor_rows()) {
		Node3D *prop = add_decor(row.cls, Vector3(18, 4, 21));
		step(240);
		EXPECT_GT(prop->get_child_count(), 0) << row.cls;
		EXPECT_TRUE(prop->is_processing()) << row.cls;
		EXPECT_FALSE(prop->is_in_group("interactables")) << row.cls;
		// Rows that snap keep their height of 4 as well, since there is no terrain to stand on.
		EXPECT_EQ(prop->get_position(), Vector3(18, 4, 21)) << row.cls;
		for (const auto &expect : row.alone) {
			EXPECT_EQ(prop->call(expect.first), expect.second) << row.cls << " " << expect.first;
		}
		prop->queue_free();
		step(1);
	}
}

TEST_F(WeatherDecorTest, WithoutTheToonShaderThePiecesKeepMaterialsWithoutAShader) {
	// Points the resource directory at a temporary one, where the shader is not found. This has to
	// come before any prop is added, because the props take their materials while building.
	use_res_dir(temp_dir());
	add_homestead();
	for (const DecorRow &row : decor_rows()) {
		Node3D *prop = add_decor(row.cls, Vector3());
		step(1);
		int with = 0;
		int without = 0;
		weather_decor_count_toon_materials(prop, with, without);
		// Adds the homestead's subtree to the same two counts, so pieces hung there rather than
		// under the prop are seen too.
		weather_decor_count_toon_materials(scene_root()->get_node_or_null(NodePath("Homestead")), with, without);
		EXPECT_EQ(with, 0) << row.cls;
		// Without this check the zero above would also hold for a prop that built nothing.
		EXPECT_GT(without, 0) << row.cls;
		prop->queue_free();
		step(1);
	}
}

TEST_F(WeatherDecorTest, TheGardenPropsStandOnTheGroundAndTheShelfKeepsItsHeight) {
	// The terrain one level down: found by the search from the root, not beside the prop.
	Node3D *world = memnew(Node3D);
	scene_root()->add_child(world);
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain", world);
	for (const DecorRow &row : decor_rows()) {
		Node3D *prop = add_decor(row.cls, Vector3(18, 4, 21));
		const float expected = row.snaps ? terrain->height_at(18, 21) : 4.0f;
		// No frame is stepped between adding and checking, so the prop has to find its height
		// while it enters the tree.
		EXPECT_FLOAT_EQ(prop->get_global_position().y, expected) << row.cls;
		EXPECT_FLOAT_EQ(prop->get_global_position().x, 18.0f) << row.cls;
		prop->queue_free();
		step(1);
	}
}

TEST_F(WeatherDecorTest, TheMainSceneSetsThemOnTheLakeTheCabinAndTheGardenGround) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	Ref<PackedScene> scene = ResourceLoader::get_singleton()->load("res://main.tscn");
	ASSERT_TRUE(scene.is_valid());
	// The scene is instantiated but never added to the tree, so the positions read below are the
	// ones saved in it, before any prop could snap itself.
	Node *main = scene->instantiate();
	ASSERT_NE(main, nullptr);
	// The lanterns and the icicles look for their neighbours beside them.
	for (const char *name : { "Terrain", "SkyCycle", "Homestead" }) {
		EXPECT_NE(main->get_node_or_null(NodePath(name)), nullptr) << name;
	}
	std::vector<Vector3> usables;
	for (int i = 0; i < main->get_child_count(); i++) {
		if (Interactable *usable = Object::cast_to<Interactable>(main->get_child(i))) {
			usables.push_back(usable->get_position());
		}
	}
	Node3D *homestead = Object::cast_to<Node3D>(main->get_node_or_null(NodePath("Homestead")));
	ASSERT_NE(homestead, nullptr);
	for (const DecorRow &row : decor_rows()) {
		Node3D *prop = Object::cast_to<Node3D>(main->get_node_or_null(NodePath(row.cls)));
		ASSERT_NE(prop, nullptr) << row.cls;
		EXPECT_EQ(prop->get_class(), String(row.cls));
		const Vector3 at = prop->get_position();
		if (row.snaps) {
			// The saved height itself must match the ground to within 5 mm, measured against the
			// test's own terrain.
			EXPECT_NEAR(at.y, terrain->height_at(at.x, at.z), 0.005f) << row.cls;
			EXPECT_GT(at.y, terrain->water_level) << row.cls;
			// Out of the way of every usable object's stand.
			for (const Vector3 &usable : usables) {
				// An object saved exactly at the origin is left out. For the others the distance
				// is taken in plan, ignoring height.
				if (usable != Vector3()) {
					EXPECT_GT(Vector2(at.x - usable.x, at.z - usable.z).length(), 2.5f) << row.cls << " near " << usable.x << ", " << usable.z;
				}
			}
		}
	}
	// The icicles' drop sounds at the front eave, 2.6 m above the field.
	const Vector3 field = Object::cast_to<Node3D>(main->get_node_or_null(NodePath("IcicleField")))->get_position();
	EXPECT_TRUE((field + Vector3(0, 2.6f, 0) - homestead->get_position()).is_equal_approx(Vector3(0, 2.6f, 5.3f)));
	// The shelf hangs on the inside of the cabin's east wall (its inner face at local x 4.15), its board
	// running along the wall once the shelf turns itself to its yaw, clear of the back wall (inner face at
	// local z -3.575).
	const Vector3 shelf = Object::cast_to<Node3D>(main->get_node_or_null(NodePath("KitchenShelf")))->get_position() - homestead->get_position();
	// Subtracting the homestead's position gives cabin coordinates only while the homestead is not
	// turned. With 0.16 m from the shelf's origin to the wall, x must lie between 3.97 and 4.01.
	EXPECT_NEAR(shelf.x + 0.16f, 4.15f, 0.02f);
	EXPECT_GT(shelf.z - 0.5f, -3.575f);
	EXPECT_GT(shelf.y, 1.0f);
	EXPECT_LT(shelf.y, 2.0f);
	// Outside the tree no parent frees the scene, so it is deleted here together with its
	// children.
	memdelete(main);
}
