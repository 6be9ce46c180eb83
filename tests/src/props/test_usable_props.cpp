/*
 * Runs one table of usable props through the same set of checks, so that each prop is held to the
 * same contract: building on entry, joining the interactables group, and answering prompt, reach,
 * sight and use. The table's rows make fresh props at a fixed place and yaw, and the tests vary
 * what surrounds them: the editor, nothing at all, one neighbour absent, or no toon shader. The
 * last two tests look at where props stand, first on the terrain and then in the main scene.
 */
#include "props/birdhouse.h"
#include "props/bookshelf.h"
#include "props/bread_oven.h"
#include "props/cabin_sign.h"
#include "props/camp_cat.h"
#include "props/camp_guitar.h"
#include "props/campfire.h"
#include "props/checkers_table.h"
#include "props/chicken_coop.h"
#include "props/clothesline.h"
#include "props/compost_bin.h"
#include "props/dock_bell.h"
#include "props/dog_fetch.h"
#include "props/fairy_ring.h"
#include "props/firefly_jar.h"
#include "props/fish_drying_rack.h"
#include "props/garden_gnome.h"
#include "props/hammock.h"
#include "props/hand_pump.h"
#include "props/hearth_fire.h"
#include "props/honey_stand.h"
#include "props/kite.h"
#include "props/mailbox.h"
#include "props/menu_board.h"
#include "props/millstone.h"
#include "props/music_box.h"
#include "props/net_rack.h"
#include "props/painter_easel.h"
#include "props/paper_boat.h"
#include "props/paper_plane.h"
#include "props/porch_lights.h"
#include "props/scarecrow.h"
#include "props/scene_reach.h"
#include "props/signpost.h"
#include "props/snowman.h"
#include "props/sprinkler.h"
#include "props/stone_cairn.h"
#include "props/sundial.h"
#include "props/telescope.h"
#include "props/usable_prop_fixture.h"
#include "props/workbench.h"
#include "props/yarn_basket.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>

#include <functional>
#include <vector>

using namespace godot;

namespace {

// Every toon material under p_node, on single meshes and on the meshes of multimeshes, counted by whether
// it carries a shader.
void usable_props_count_toon_materials(Node *p_node, int &r_with, int &r_without) {
	Ref<Mesh> drawn;
	if (MeshInstance3D *mesh = Object::cast_to<MeshInstance3D>(p_node)) {
		drawn = mesh->get_mesh();
	} else if (MultiMeshInstance3D *multi = Object::cast_to<MultiMeshInstance3D>(p_node)) {
		// A multimesh node may hold no multimesh, so that is checked before its mesh is asked for.
		drawn = multi->get_multimesh().is_valid() ? multi->get_multimesh()->get_mesh() : Ref<Mesh>();
	}
	// Only the first surface is looked at. A material of another kind turns into an empty
	// reference here and is counted in neither total.
	Ref<ShaderMaterial> toon = drawn.is_valid() ? Ref<ShaderMaterial>(drawn->surface_get_material(0)) : Ref<ShaderMaterial>();
	if (toon.is_valid()) {
		(toon->get_shader().is_valid() ? r_with : r_without)++;
	}
	// The totals are added to and never reset, which lets the recursion share them; the caller has
	// to start them at zero.
	for (int i = 0; i < p_node->get_child_count(); i++) {
		usable_props_count_toon_materials(p_node->get_child(i), r_with, r_without);
	}
}

} // namespace

// One row per usable prop of this set: how to add it, its reach and, where it never changes, its prompt
// (null: one that begins with "按 E" when the prop is fresh).
struct UsableRow {
	// Name and prompt are plain pointers, which is fine as long as rows are filled from string
	// literals.
	const char *name;
	// Adds a new prop under the given parent, which then owns it.
	std::function<Interactable *(Node *)> make;
	float reach;
	const char *prompt;
};

// Makes a prop of type T, which must derive from Interactable. The place (3, 1, -2) and the yaw
// 0.25 are set before add_child so that they are there when the prop sets itself up. The editor
// and terrain tests compare against these same numbers, so they have to change together.
template <class T>
Interactable *make_named(Node *p_parent, const char *p_name) {
	T *prop = memnew(T);
	prop->set_name(p_name);
	prop->set_position(Vector3(3, 1, -2));
	prop->set_rotation(Vector3(0, 0.25f, 0));
	p_parent->add_child(prop);
	return prop;
}

// A row added here is picked up by the editor, lone, missing neighbour and shader tests without
// further work. The terrain test picks rows by name, so renaming one means renaming it there too.
// A prompt is given only where a fresh prop shows the same text in every setting.
std::vector<UsableRow> usable_rows() {
	return {
		{ "HoneyStand", [](Node *p) { return make_named<HoneyStand>(p, "HoneyStand"); }, 2.0f, "按 E 尝一口蜂蜜" },
		{ "GardenGnome", [](Node *p) { return make_named<GardenGnome>(p, "GardenGnome"); }, 2.0f, "按 E 跟地精打个招呼" },
		{ "MenuBoard", [](Node *p) { return make_named<MenuBoard>(p, "MenuBoard"); }, 2.0f, "按 E 看看今日黑板" },
		{ "NetRack", [](Node *p) { return make_named<NetRack>(p, "NetRack"); }, 2.4f, "按 E 抖一抖渔网" },
		{ "PainterEasel", [](Node *p) { return make_named<PainterEasel>(p, "PainterEasel"); }, 2.2f, "按 E 看看画" },
		{ "PaperBoat", [](Node *p) { return make_named<PaperBoat>(p, "PaperBoat"); }, 2.2f, "按 E 折一只纸船" },
		{ "PaperPlane", [](Node *p) { return make_named<PaperPlane>(p, "PaperPlane"); }, 2.0f, "按 E 折一架纸飞机" },
		{ "PorchLights", [](Node *p) { return make_named<PorchLights>(p, "PorchLights"); }, 2.4f, "按 E 关掉小灯串" },
		{ "Bookshelf", [](Node *p) { return make_named<Bookshelf>(p, "Bookshelf"); }, 2.4f, "按 E 抽一本书读读" },
		{ "CampGuitar", [](Node *p) { return make_named<CampGuitar>(p, "CampGuitar"); }, 2.2f, nullptr },
		{ "DogFetch", [](Node *p) { return make_named<DogFetch>(p, "DogFetch"); }, 3.0f, "按 E 把球扔出去" },
		{ "BreadOven", [](Node *p) { return make_named<BreadOven>(p, "BreadOven"); }, 2.3f, "按 E 生火烤面包" },
		{ "Clothesline", [](Node *p) { return make_named<Clothesline>(p, "Clothesline"); }, 2.4f, nullptr },
		{ "ChickenCoop", [](Node *p) { return make_named<ChickenCoop>(p, "ChickenCoop"); }, 2.6f, nullptr },
		{ "Hammock", [](Node *p) { return make_named<Hammock>(p, "Hammock"); }, 2.8f, nullptr },
		{ "HandPump", [](Node *p) { return make_named<HandPump>(p, "HandPump"); }, 2.1f, nullptr },
		{ "HearthFire", [](Node *p) { return make_named<HearthFire>(p, "HearthFire"); }, 2.6f, nullptr },
		{ "Kite", [](Node *p) { return make_named<Kite>(p, "Kite"); }, 2.6f, nullptr },
		{ "Mailbox", [](Node *p) { return make_named<Mailbox>(p, "Mailbox"); }, 2.4f, nullptr },
		{ "Millstone", [](Node *p) { return make_named<Millstone>(p, "Millstone"); }, 2.4f, nullptr },
		{ "MusicBox", [](Node *p) { return make_named<MusicBox>(p, "MusicBox"); }, 2.2f, nullptr },
		{ "CabinSign", [](Node *p) { return make_named<CabinSign>(p, "CabinSign"); }, 1.9f, "按 E 叩一叩门" },
		{ "DockBell", [](Node *p) { return make_named<DockBell>(p, "DockBell"); }, 2.2f, "按 E 摇一下铜铃" },
		{ "CheckersTable", [](Node *p) { return make_named<CheckersTable>(p, "CheckersTable"); }, 2.2f, "按 E 随手走一步棋" },
		{ "Scarecrow", [](Node *p) { return make_named<Scarecrow>(p, "Scarecrow"); }, 2.6f, "按 E 把草帽扶正" },
		{ "Signpost", [](Node *p) { return make_named<Signpost>(p, "Signpost"); }, 2.2f, "按 E 看看路牌" },
		{ "Snowman", [](Node *p) { return make_named<Snowman>(p, "Snowman"); }, 2.6f, "按 E 堆雪人" },
		{ "Sprinkler", [](Node *p) { return make_named<Sprinkler>(p, "Sprinkler"); }, 2.2f, nullptr },
		{ "StoneCairn", [](Node *p) { return make_named<StoneCairn>(p, "StoneCairn"); }, 2.0f, nullptr },
		{ "Sundial", [](Node *p) { return make_named<Sundial>(p, "Sundial"); }, 2.2f, "按 E 看看日晷" },
		{ "Telescope", [](Node *p) { return make_named<Telescope>(p, "Telescope"); }, 2.0f, "按 E 凑近望远镜" },
		{ "Workbench", [](Node *p) { return make_named<Workbench>(p, "Workbench"); }, 2.1f, "按 E 推两下刨子" },
		{ "YarnBasket", [](Node *p) { return make_named<YarnBasket>(p, "YarnBasket"); }, 1.8f, "按 E 摸摸毛线" },
		{ "FishDryingRack", [](Node *p) { return make_named<FishDryingRack>(p, "FishDryingRack"); }, 2.2f, "按 E 翻一翻鱼干" },
		{ "CompostBin", [](Node *p) { return make_named<CompostBin>(p, "CompostBin"); }, 2.1f, "按 E 翻一翻堆肥" },
		{ "Birdhouse", [](Node *p) { return make_named<Birdhouse>(p, "Birdhouse"); }, 2.4f, "按 E 探头看看鸟屋" },
		{ "Campfire", [](Node *p) { return make_named<Campfire>(p, "Campfire"); }, 2.8f, "按 E 烤棉花糖" },
		{ "CampCat", [](Node *p) { return make_named<CampCat>(p, "CampCat"); }, 2.4f, "按 E 摸摸猫" },
		{ "FireflyJar", [](Node *p) { return make_named<FireflyJar>(p, "FireflyJar"); }, 2.0f, "按 E 打开萤火虫罐" },
		{ "FairyRing", [](Node *p) { return make_named<FairyRing>(p, "FairyRing"); }, 2.8f, "按 E 采一朵蘑菇" },
	};
}

TEST_F(UsablePropTest, InsideTheEditorNoPropBuildsJoinsTheGroupOrMoves) {
	add_terrain();
	for (const UsableRow &row : usable_rows()) {
		// The hint is on only while the prop enters the tree, which is when it decides whether to
		// build. The frames after that run with the hint off, and the prop still has to stay as it
		// was added.
		standin::set_editor_hint(true);
		Interactable *prop = row.make(scene_root());
		standin::set_editor_hint(false);
		frames(2);
		EXPECT_EQ(prop->get_child_count(), 0) << row.name;
		EXPECT_FALSE(prop->is_in_group("interactables")) << row.name;
		EXPECT_EQ(prop->get_position(), Vector3(3, 1, -2)) << row.name;
		EXPECT_FLOAT_EQ(yaw_of(prop), 0.25f) << row.name;
		// queue_free only marks the node, so a frame has to pass before it is gone and the next
		// row starts in an empty scene.
		prop->queue_free();
		frames(1);
	}
}

TEST_F(UsablePropTest, WithoutAnyNeighbourEveryPropBuildsAndAnswersItsFiveOperations) {
	for (const UsableRow &row : usable_rows()) {
		Interactable *prop = row.make(scene_root());
		frames(3);
		EXPECT_GT(prop->get_child_count(), 0) << row.name;
		EXPECT_TRUE(prop->is_in_group("interactables")) << row.name;
		// Asked before the first use, since using a prop may change its prompt.
		const String prompt = prop->call("get_prompt");
		if (row.prompt) {
			EXPECT_EQ(prompt, String::utf8(row.prompt)) << row.name;
		} else {
			EXPECT_TRUE(prompt.begins_with(String::utf8("按 E"))) << row.name;
		}
		// The reach is asked for by name as well, so a method that is not bound fails here even if
		// it exists in the class.
		EXPECT_FLOAT_EQ(float(prop->call("get_interact_distance")), row.reach) << row.name;
		EXPECT_FALSE(bool(prop->call("requires_line_of_sight"))) << row.name;
		// Alone in the tree: no director, sky, terrain or player. Using it twice must stay quiet.
		prop->call("interact", Vector3(4, 1, -2));
		frames(2);
		// The second use meets whatever state the first one left, which matters for props that
		// switch between two states.
		prop->call("interact", Vector3(4, 1, -2));
		frames(2);
		prop->queue_free();
		frames(1);
	}
}

TEST_F(UsablePropTest, EachNeighbourMissingInTurnLeavesThePropWorking) {
	enum Missing { NO_SKY,
		NO_TERRAIN,
		NO_DIRECTOR,
		NO_PLAYER };
	// Every absence is paired with every row, and each pair gets a scene of its own.
	for (Missing missing : { NO_SKY, NO_TERRAIN, NO_DIRECTOR, NO_PLAYER }) {
		for (const UsableRow &row : usable_rows()) {
			// The neighbours and the prop are siblings under one holder, so freeing it clears the
			// whole scene at once.
			Node3D *holder = memnew(Node3D);
			scene_root()->add_child(holder);
			standin::set_editor_hint(true);
			if (missing != NO_SKY) {
				SkyCycle *night = memnew(SkyCycle);
				night->set_name("SkyCycle");
				// 0.9 is night, so props that act only after dark take that path whenever there is
				// a sky.
				night->time_of_day = 0.9f;
				holder->add_child(night);
			}
			if (missing != NO_TERRAIN) {
				TerrainBuilder *ground = memnew(TerrainBuilder);
				ground->set_name("Terrain");
				holder->add_child(ground);
			}
			// The hint covers the sky and the terrain only. It must be off before the prop is
			// made, or the prop would build nothing.
			standin::set_editor_hint(false);
			// Stays null when the director is the one left out, hence the check on it further
			// down.
			WildlifeDirectorProbe *probe = missing != NO_DIRECTOR ? add_director_probe(holder) : nullptr;
			if (missing != NO_PLAYER) {
				// A bare node that only carries the player's name and position, so props also have
				// to cope with a Player that is not of the player's class.
				Node3D *stand_in = memnew(Node3D);
				stand_in->set_name("Player");
				stand_in->set_position(Vector3(4, 1, -2));
				holder->add_child(stand_in);
			}
			Interactable *prop = row.make(holder);
			frames(2);
			prop->call("interact", Vector3(4, 1, -2));
			// Thirty frames give anything started by the use time to run on without the absent
			// neighbour.
			frames(30);
			EXPECT_FALSE(String(prop->call("get_prompt")).is_empty()) << row.name << " missing " << missing;
			// The paper plane is thrown by the player, so without one the use must not count a
			// flight.
			if (probe && missing == NO_PLAYER && String(row.name) == String("PaperPlane")) {
				EXPECT_EQ(int(prop->call("get_flights")), 0);
			}
			holder->queue_free();
			frames(1);
		}
	}
}

TEST_F(UsablePropTest, WithoutTheToonShaderThePiecesStillGetTheirMaterials) {
	// Resource paths now lead to a temporary folder, so the shader is not found there. It has to
	// come before the first prop is made, because the materials are created while props build.
	use_res_dir(temp_dir());
	for (const UsableRow &row : usable_rows()) {
		Interactable *prop = row.make(scene_root());
		frames(1);
		int with = 0;
		int without = 0;
		usable_props_count_toon_materials(prop, with, without);
		// Both totals are needed: no material may carry a shader, and there must still be
		// materials, so that a prop which skipped them does not pass.
		EXPECT_EQ(with, 0) << row.name;
		// The porch lights are let off the second check, so they may have no toon material at all.
		if (String(row.name) != String("PorchLights")) {
			EXPECT_GT(without, 0) << row.name;
		}
		prop->queue_free();
		frames(1);
	}
}

TEST_F(UsablePropTest, EveryPropStandsOnTheTerrainAndTheTurnedOnesFaceTheirYaw) {
	add_terrain();
	struct Case {
		const char *name;
		float yaw;
	};
	// A yaw of 0.25 is the one make_named gave, so those props keep the turn they were placed
	// with. The others replace it with their own on setup, as the honey stand does with 0.9.
	const Case cases[] = { { "HoneyStand", 0.9f }, { "GardenGnome", 0.25f }, { "MenuBoard", 2.7f }, { "NetRack", 0.4f }, { "PainterEasel", 2.35f }, { "PaperBoat", 0.25f }, { "PaperPlane", 0.25f }, { "DockBell", 0.25f }, { "CheckersTable", 0.25f }, { "FishDryingRack", 0.6f }, { "CompostBin", 1.2f }, { "Birdhouse", 0.25f }, { "FairyRing", 0.25f } };
	const std::vector<UsableRow> rows = usable_rows();
	for (const Case &c : cases) {
		for (const UsableRow &row : rows) {
			// Rows are found by comparing names, so each name above has to be spelled as in the
			// table.
			if (String(row.name) != String(c.name)) {
				continue;
			}
			Interactable *prop = row.make(scene_root());
			// The props were made at height 1; setup has to move them onto the ground at the same
			// x and z.
			EXPECT_FLOAT_EQ(prop->get_global_position().y, terrain->height_at(3, -2)) << c.name;
			EXPECT_NEAR(yaw_of(prop), c.yaw, 1e-5f) << c.name;
			prop->queue_free();
			frames(1);
		}
	}
}

TEST_F(UsablePropTest, TheMainSceneStandsThePropsOnLandApartAndTheLightsUnderThePorch) {
	add_terrain();
	struct Case {
		const char *name;
		bool on_land;
	};
	// The paper boat and the dock bell belong by the water, so they skip the two land checks but
	// not the height and spacing ones.
	const Case cases[] = { { "HoneyStand", true }, { "GardenGnome", true }, { "MenuBoard", true }, { "NetRack", true }, { "PainterEasel", true }, { "PaperPlane", true }, { "PaperBoat", false }, { "DockBell", false }, { "CheckersTable", true }, { "CompostBin", true }, { "Birdhouse", true } };
	for (const Case &c : cases) {
		const ScenePlacement placed = main_scene_placement<Interactable>(c.name);
		ASSERT_TRUE(placed.found) << c.name;
		// The height stored in the scene has to agree with the terrain within 5 mm, so a change to
		// the ground's shape means placing these props again.
		EXPECT_NEAR(placed.position.y, terrain->height_at(placed.position.x, placed.position.z), 0.005f) << c.name;
		if (c.on_land) {
			// The 0.3 widens the test around the lake, so a prop right at the shore does not pass
			// as being on land.
			EXPECT_FALSE(terrain->is_in_lake(placed.position.x, placed.position.z, 0.3f)) << c.name;
			EXPECT_GT(placed.position.y, terrain->water_level + 0.25f) << c.name;
		}
		// An empty list means no other usable is too near; on failure the message names the ones
		// that are.
		EXPECT_EQ(usables_too_close(c.name), std::vector<std::string>()) << c.name;
	}
	// The stone lies at the home lake's edge, just above the water.
	const ScenePlacement stone = main_scene_placement<PaperBoat>("PaperBoat");
	EXPECT_GT(stone.position.y, terrain->water_level);
	EXPECT_LT(stone.position.y, terrain->water_level + 0.2f);
	// Measured flat, over x and z, so the height of the stone does not count.
	EXPECT_LT(Vector2(stone.position.x, stone.position.z).distance_to(terrain->lake_center), 14.0f);

	// The wire's anchors under the porch roof's front edge (its underside about 3.09 m above the homestead's
	// origin there, the roof ending at z 13.45), as far from the door as the porch allows.
	const ScenePlacement lights = main_scene_placement<PorchLights>("PorchLights");
	ASSERT_TRUE(lights.found);
	// The 0.35 is the height of the homestead's origin, which puts the wire at about 3.44 m.
	EXPECT_NEAR(lights.position.y, 0.35f + 3.09f, 0.02f);
	EXPECT_NEAR(lights.position.x, 12.0f, 0.01f);
	// Together with the next check this keeps the wire within the last 25 cm before the roof's
	// edge at 13.45.
	EXPECT_GT(lights.position.z, 13.2f);
	EXPECT_LT(lights.position.z, 13.45f);
}
