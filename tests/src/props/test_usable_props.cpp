#include "entities/player_fixture.h"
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
#include "props/prop_fixture.h"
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
#include "world/terrain_builder.h"

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>

#include <cmath>
#include <functional>
#include <vector>

using namespace godot;

namespace {

// Every toon material under p_node, on single meshes and on the meshes of multimeshes, counted by whether
// it carries a shader.
void count_toon_materials(Node *p_node, int &r_with, int &r_without) {
	Ref<Mesh> drawn;
	if (MeshInstance3D *mesh = Object::cast_to<MeshInstance3D>(p_node)) {
		drawn = mesh->get_mesh();
	} else if (MultiMeshInstance3D *multi = Object::cast_to<MultiMeshInstance3D>(p_node)) {
		drawn = multi->get_multimesh().is_valid() ? multi->get_multimesh()->get_mesh() : Ref<Mesh>();
	}
	Ref<ShaderMaterial> toon = drawn.is_valid() ? Ref<ShaderMaterial>(drawn->surface_get_material(0)) : Ref<ShaderMaterial>();
	if (toon.is_valid()) {
		(toon->get_shader().is_valid() ? r_with : r_without)++;
	}
	for (int i = 0; i < p_node->get_child_count(); i++) {
		count_toon_materials(p_node->get_child(i), r_with, r_without);
	}
}

float yaw_of(const Node3D *p_node) {
	return p_node->get_rotation().y;
}

} // namespace

class UsablePropTest : public PropTest {
protected:
	// A plain node named "Player" standing in for the player.
	Node3D *add_stand_in(const Vector3 &p_position) {
		Node3D *stand_in = memnew(Node3D);
		stand_in->set_name("Player");
		stand_in->set_position(p_position);
		scene_root()->add_child(stand_in);
		return stand_in;
	}
	template <class T>
	T *add_prop(const char *p_name, const Vector3 &p_position, const Vector3 &p_rotation = Vector3()) {
		T *prop = memnew(T);
		prop->set_name(p_name);
		prop->set_position(p_position);
		prop->set_rotation(p_rotation);
		scene_root()->add_child(prop);
		return prop;
	}
};

// One row per usable prop of this set: how to add it, its reach and, where it never changes, its prompt
// (null: one that begins with "按 E" when the prop is fresh).
struct UsableRow {
	const char *name;
	std::function<Interactable *(Node *)> make;
	float reach;
	const char *prompt;
};

template <class T>
Interactable *make_named(Node *p_parent, const char *p_name) {
	T *prop = memnew(T);
	prop->set_name(p_name);
	prop->set_position(Vector3(3, 1, -2));
	prop->set_rotation(Vector3(0, 0.25f, 0));
	p_parent->add_child(prop);
	return prop;
}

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
		standin::set_editor_hint(true);
		Interactable *prop = row.make(scene_root());
		standin::set_editor_hint(false);
		frames(2);
		EXPECT_EQ(prop->get_child_count(), 0) << row.name;
		EXPECT_FALSE(prop->is_in_group("interactables")) << row.name;
		EXPECT_EQ(prop->get_position(), Vector3(3, 1, -2)) << row.name;
		EXPECT_FLOAT_EQ(yaw_of(prop), 0.25f) << row.name;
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
		const String prompt = prop->call("get_prompt");
		if (row.prompt) {
			EXPECT_EQ(prompt, String::utf8(row.prompt)) << row.name;
		} else {
			EXPECT_TRUE(prompt.begins_with(String::utf8("按 E"))) << row.name;
		}
		EXPECT_FLOAT_EQ(float(prop->call("get_interact_distance")), row.reach) << row.name;
		EXPECT_FALSE(bool(prop->call("requires_line_of_sight"))) << row.name;
		// Alone in the tree: no director, sky, terrain or player. Using it twice must stay quiet.
		prop->call("interact", Vector3(4, 1, -2));
		frames(2);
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
	for (Missing missing : { NO_SKY, NO_TERRAIN, NO_DIRECTOR, NO_PLAYER }) {
		for (const UsableRow &row : usable_rows()) {
			Node3D *holder = memnew(Node3D);
			scene_root()->add_child(holder);
			standin::set_editor_hint(true);
			if (missing != NO_SKY) {
				SkyCycle *night = memnew(SkyCycle);
				night->set_name("SkyCycle");
				night->time_of_day = 0.9f;
				holder->add_child(night);
			}
			if (missing != NO_TERRAIN) {
				TerrainBuilder *ground = memnew(TerrainBuilder);
				ground->set_name("Terrain");
				holder->add_child(ground);
			}
			standin::set_editor_hint(false);
			WildlifeDirectorProbe *probe = missing != NO_DIRECTOR ? add_director_probe(holder) : nullptr;
			if (missing != NO_PLAYER) {
				Node3D *stand_in = memnew(Node3D);
				stand_in->set_name("Player");
				stand_in->set_position(Vector3(4, 1, -2));
				holder->add_child(stand_in);
			}
			Interactable *prop = row.make(holder);
			frames(2);
			prop->call("interact", Vector3(4, 1, -2));
			frames(30);
			EXPECT_FALSE(String(prop->call("get_prompt")).is_empty()) << row.name << " missing " << missing;
			if (probe && missing == NO_PLAYER && String(row.name) == String("PaperPlane")) {
				EXPECT_EQ(int(prop->call("get_flights")), 0);
			}
			holder->queue_free();
			frames(1);
		}
	}
}

TEST_F(UsablePropTest, WithoutTheToonShaderThePiecesStillGetTheirMaterials) {
	use_res_dir(temp_dir());
	for (const UsableRow &row : usable_rows()) {
		Interactable *prop = row.make(scene_root());
		frames(1);
		int with = 0;
		int without = 0;
		count_toon_materials(prop, with, without);
		EXPECT_EQ(with, 0) << row.name;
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
	const Case cases[] = { { "HoneyStand", 0.9f }, { "GardenGnome", 0.25f }, { "MenuBoard", 2.7f }, { "NetRack", 0.4f }, { "PainterEasel", 2.35f }, { "PaperBoat", 0.25f }, { "PaperPlane", 0.25f }, { "DockBell", 0.25f }, { "CheckersTable", 0.25f }, { "FishDryingRack", 0.6f }, { "CompostBin", 1.2f }, { "Birdhouse", 0.25f }, { "FairyRing", 0.25f } };
	const std::vector<UsableRow> rows = usable_rows();
	for (const Case &c : cases) {
		for (const UsableRow &row : rows) {
			if (String(row.name) != String(c.name)) {
				continue;
			}
			Interactable *prop = row.make(scene_root());
			EXPECT_FLOAT_EQ(prop->get_global_position().y, terrain->height_at(3, -2)) << c.name;
			EXPECT_NEAR(yaw_of(prop), c.yaw, 1e-5f) << c.name;
			prop->queue_free();
			frames(1);
		}
	}
}

TEST_F(UsablePropTest, HoneyTastingTipsTheJarAndTheBeesKeepToFairDays) {
	add_director();
	add_sky();
	HoneyStand *stand = add_prop<HoneyStand>("HoneyStand", Vector3(2, 0, 2), Vector3(0, 2, 0));
	EXPECT_FLOAT_EQ(yaw_of(stand), 0.9f);
	EXPECT_EQ(stand->get_interact_pos(), stand->get_global_position() + Vector3(0, 0.85f, 0));
	stand->call("interact", Vector3());
	EXPECT_EQ(last_hint(), String::utf8("一勺蜂蜜 · 有野花、阳光和一点木头烟味"));
	EXPECT_FLOAT_EQ(last_seconds(), 2.8f);
	frames(1);
	EXPECT_NEAR(stand->jar->get_rotation().z, -(0.5f - 1.4f / 60.0f), 1e-5f);
	frames(10);
	EXPECT_NEAR(stand->jar->get_rotation().z, -(0.5f - 11.0f * 1.4f / 60.0f), 1e-4f);
	stand->call("interact", Vector3());
	EXPECT_FLOAT_EQ(stand->tilt, 0.5f);
	frames(30);
	EXPECT_EQ(stand->jar->get_rotation().z, 0.0f);
	EXPECT_EQ(int(stand->call("get_tastes")), 2);

	struct Case {
		float time, rain, snow;
		bool out;
	};
	const Case cases[] = {
		{ 0.5f, 0.0f, 0.0f, true },
		{ 0.3f, 0.0f, 0.0f, false },
		{ 0.7f, 0.0f, 0.0f, false },
		{ 0.3001f, 0.0f, 0.0f, true },
		{ 0.6999f, 0.0f, 0.0f, true },
		{ 0.5f, 0.4f, 0.0f, false },
		{ 0.5f, 0.3999f, 0.0f, true },
		{ 0.5f, 0.0f, 0.1f, false },
		{ 0.5f, 0.0f, 0.0999f, true },
	};
	for (const Case &c : cases) {
		sky->time_of_day = c.time;
		sky->rain_amount = c.rain;
		sky->snow_amount = c.snow;
		frames(1);
		EXPECT_EQ(bool(stand->call("get_bees_visible")), c.out) << c.time << " " << c.rain << " " << c.snow;
		EXPECT_EQ(stand->bees[1]->is_visible(), c.out);
	}
	// Out: each bee circles its own path above the comb.
	sky->time_of_day = 0.5f;
	sky->rain_amount = 0.0f;
	sky->snow_amount = 0.0f;
	frames(1);
	const float t = stand->time;
	const float a = 2.3f * t + 2.2f;
	EXPECT_NEAR(stand->bees[1]->get_position().x, 0.18f + 0.14f * std::cos(a), 1e-4f);
	EXPECT_NEAR(stand->bees[1]->get_position().y, 0.93f + 0.06f * std::sin(2.4f * a), 1e-4f);
}

TEST_F(UsablePropTest, TheGnomeGreetsInRotationAndLightsItsLanternOnlyAtNight) {
	add_director();
	add_sky();
	add_terrain();
	GardenGnome *gnome = add_prop<GardenGnome>("GardenGnome", Vector3(3, 5, 4));
	const float h = terrain->height_at(3, 4);
	EXPECT_EQ(gnome->get_interact_pos(), Vector3(3, h + 0.35f, 4));
	const int expected[5] = { 1, 2, 3, 0, 1 };
	for (int k = 0; k < 5; k++) {
		gnome->call("interact", Vector3());
		EXPECT_EQ(last_hint(), String::utf8(GardenGnome::LINES[expected[k]])) << k;
		EXPECT_FLOAT_EQ(last_seconds(), 3.2f);
	}
	EXPECT_EQ(director->hints[0].first, String::utf8("“今天的风不错。”他小声说。"));
	EXPECT_EQ(director->hints[3].first, String::utf8("地精抬眼看了看你，胡子上还沾着露水。"));
	EXPECT_EQ(int(gnome->call("get_greets")), 5);

	struct Case {
		float time;
		bool lit;
	};
	const Case cases[] = { { 0.26f, false }, { 0.74f, false }, { 0.2599f, true }, { 0.7401f, true }, { 0.5f, false }, { 0.0f, true } };
	for (const Case &c : cases) {
		sky->time_of_day = c.time;
		frames(1);
		EXPECT_EQ(bool(gnome->call("get_lamp_on")), c.lit) << c.time;
		EXPECT_EQ(gnome->lamp->is_visible(), c.lit) << c.time;
		const float pulse = 0.9f + 0.1f * std::sin(5.0f * gnome->time);
		EXPECT_NEAR(gnome->lamp->get_scale().x, pulse, 1e-5f);
	}
}

TEST_F(UsablePropTest, TheGnomeCountsGreetingsWithoutADirector) {
	GardenGnome *gnome = add_prop<GardenGnome>("GardenGnome", Vector3());
	for (int k = 0; k < 3; k++) {
		gnome->interact(Vector3());
	}
	EXPECT_EQ(gnome->get_greets(), 3);
	frames(2);
	EXPECT_FALSE(gnome->get_lamp_on());
}

TEST_F(UsablePropTest, TheMenuBoardNoteFollowsTheWeatherAndTheHour) {
	add_director();
	MenuBoard *board = add_prop<MenuBoard>("MenuBoard", Vector3(), Vector3(0, 1, 0));
	EXPECT_FLOAT_EQ(yaw_of(board), 2.7f);
	frames(2);
	EXPECT_TRUE(board->get_note().is_empty());
	EXPECT_EQ(board->chalk_text->get_text(), String::utf8("今日出炉\n蜂蜜面包"));
	add_sky();

	struct Case {
		float time, rain, snow;
		const char *note;
	};
	const Case cases[] = {
		{ 0.5f, 0.9f, 0.36f, "落雪了\n炉边留一杯热茶" },
		{ 0.5f, 0.9f, 0.35f, "今日有雨\n面包炉照常生火" },
		{ 0.5f, 0.35f, 0.0f, "今日出炉\n蜂蜜面包与热牛奶" },
		{ 0.33f, 0.0f, 0.0f, "今日出炉\n蜂蜜面包与热牛奶" },
		{ 0.7f, 0.0f, 0.0f, "今日出炉\n蜂蜜面包与热牛奶" },
		{ 0.3299f, 0.0f, 0.0f, "早安\n第一炉面包刚出炉" },
		{ 0.7001f, 0.0f, 0.0f, "晚炉\n给晚归的人留一块" },
	};
	for (const Case &c : cases) {
		sky->time_of_day = c.time;
		sky->rain_amount = c.rain;
		sky->snow_amount = c.snow;
		frames(1);
		EXPECT_EQ(board->get_note(), String::utf8(c.note)) << c.time << " " << c.rain << " " << c.snow;
		EXPECT_EQ(board->chalk_text->get_text(), String::utf8(c.note));
		EXPECT_EQ(board->snow_cap->is_visible(), c.snow > 0.35f);
	}
	sky->time_of_day = 0.3f;
	sky->rain_amount = 0.0f;
	sky->snow_amount = 0.0f;
	board->call("interact", Vector3());
	EXPECT_EQ(last_hint(), String::utf8("早安 · 第一炉面包刚出炉"));
	EXPECT_FLOAT_EQ(last_seconds(), 3.0f);
	board->call("interact", Vector3());
	EXPECT_EQ(int(board->call("get_reads")), 2);
	EXPECT_NEAR(board->chalk_text->get_rotation().x, -0.12f, 1e-6f);
	EXPECT_NEAR(board->chalk_text->get_rotation().y, 0.006f * std::sin(0.8f * board->sway_time), 1e-6f);
}

TEST_F(UsablePropTest, ReadingTheBoardWithoutASkyRepeatsTheOpeningNote) {
	add_director();
	MenuBoard *board = add_prop<MenuBoard>("MenuBoard", Vector3());
	board->interact(Vector3());
	EXPECT_EQ(board->get_note(), String::utf8("今日出炉\n蜂蜜面包"));
	EXPECT_EQ(last_hint(), String::utf8("今日出炉 · 蜂蜜面包"));
}

TEST_F(UsablePropTest, ShakingTheNetSwingsItAndTheSwingDiesAwayInOnePointOneSeconds) {
	struct Case {
		float left;
		float swing;
	};
	const Case cases[] = { { 1.1f, -0.0352f }, { 1.0f, 0.0763f }, { 0.1f, 0.0052f }, { 0.0f, 0.0f } };
	for (const Case &c : cases) {
		EXPECT_NEAR(NetRack::swing_angle(c.left), c.swing, 5e-5f) << c.left;
	}

	add_director();
	NetRack *rack = add_prop<NetRack>("NetRack", Vector3(), Vector3(0, -1, 0));
	EXPECT_FLOAT_EQ(yaw_of(rack), 0.4f);
	EXPECT_EQ(int(rack->call("get_floats")), 6);
	frames(5);
	rack->call("interact", Vector3());
	EXPECT_EQ(last_hint(), String::utf8("抖了抖渔网 · 水珠顺着网眼往下掉"));
	EXPECT_FLOAT_EQ(last_seconds(), 2.6f);
	EXPECT_TRUE(bool(rack->call("is_swinging")));
	frames(6);
	EXPECT_NEAR(rack->net->get_rotation().x, NetRack::swing_angle(rack->shake_timer), 1e-6f);
	EXPECT_NEAR(rack->shake_timer, 1.0f, 1e-4f);
	rack->call("interact", Vector3());
	EXPECT_FLOAT_EQ(rack->shake_timer, 1.1f);
	frames(67);
	EXPECT_FALSE(rack->is_swinging());
	EXPECT_EQ(rack->net->get_rotation().x, 0.0f);
	EXPECT_EQ(rack->get_shakes(), 2);
	const float t = rack->sway_time;
	EXPECT_NEAR(rack->net->get_rotation().y, 0.015f * std::sin(0.8f * t), 1e-6f);
	EXPECT_NEAR(rack->net->get_rotation().z, 0.02f * std::sin(1.1f * t), 1e-6f);
	EXPECT_NEAR(rack->floats->get_rotation().z, 0.02f * std::sin(1.3f * t), 1e-6f);

	// The net: eight cords across, twelve down.
	MultiMeshInstance3D *mesh = Object::cast_to<MultiMeshInstance3D>(rack->net->get_node_or_null(NodePath("Mesh")));
	ASSERT_NE(mesh, nullptr);
	Ref<MultiMesh> cords = mesh->get_multimesh();
	ASSERT_EQ(cords->get_instance_count(), 20);
	EXPECT_NEAR(cords->get_instance_transform(7).origin.y, -0.935f, 1e-6f);
	EXPECT_NEAR(cords->get_instance_transform(19).origin.x, -0.72f + 0.131f * 11.0f, 1e-6f);
	EXPECT_NEAR(cords->get_instance_transform(19).basis.get_column(1).y, 1.06f, 1e-6f);
}

TEST_F(UsablePropTest, TheEaselShowsItsRemarksInTurnAndSnowCapsItAboveThreeFive) {
	add_director();
	add_sky();
	PainterEasel *easel = add_prop<PainterEasel>("PainterEasel", Vector3(), Vector3(0, 0.3f, 0));
	EXPECT_FLOAT_EQ(yaw_of(easel), 2.35f);
	const int expected[5] = { 1, 2, 3, 0, 1 };
	for (int k = 0; k < 5; k++) {
		easel->call("interact", Vector3());
		EXPECT_EQ(last_hint(), String::utf8(PainterEasel::REMARKS[expected[k]])) << k;
		EXPECT_FLOAT_EQ(last_seconds(), 2.8f);
	}
	EXPECT_EQ(int(easel->call("get_looks")), 5);

	struct Case {
		float snow;
		bool snowy;
	};
	const Case cases[] = { { 0.35f, false }, { 0.3501f, true }, { 0.0f, false }, { 1.0f, true } };
	for (const Case &c : cases) {
		sky->snow_amount = c.snow;
		frames(1);
		EXPECT_EQ(bool(easel->call("is_snowy")), c.snowy) << c.snow;
		EXPECT_EQ(easel->snow_cap->is_visible(), c.snowy) << c.snow;
	}
	for (int k = 0; k < 40; k++) {
		frames(15);
		const float tilt = easel->canvas->get_rotation().x;
		EXPECT_GE(tilt, -0.228f - 1e-6f);
		EXPECT_LE(tilt, -0.212f + 1e-6f);
	}
}

TEST_F(UsablePropTest, APaperBoatDriftsFromTheStoneTowardThePlayerAndShrinksAway) {
	add_terrain();
	PaperBoat *stone = add_prop<PaperBoat>("PaperBoat", Vector3(-4, 0, 3));
	const Vector3 at = stone->get_global_position();
	EXPECT_FLOAT_EQ(at.y, terrain->height_at(-4, 3));
	const float w = terrain->water_level;
	stone->call("interact", at + Vector3(1, 0, 0));
	EXPECT_EQ(String(stone->call("get_prompt")), String::utf8("小船还在漂"));
	EXPECT_TRUE(stone->boat->get_global_position().is_equal_approx(Vector3(at.x, w + 0.02f, at.z)));
	frames(600);
	const Vector3 boat = stone->boat->get_global_position();
	EXPECT_NEAR(boat.x, at.x + 3.3816f, 2e-3f);
	EXPECT_NEAR(boat.y, w + 0.0101f, 2e-4f);
	EXPECT_NEAR(boat.z, at.z - 0.0759f, 2e-3f);
	EXPECT_NEAR(stone->boat->get_rotation().y, 1.7687f, 2e-3f);
	EXPECT_TRUE(stone->ripple->is_visible());
	EXPECT_NEAR(stone->ripple->get_global_position().y, w + 0.01f, 1e-5f);

	stone->call("interact", at + Vector3(0, 0, 5));
	EXPECT_EQ(int(stone->call("get_launches")), 1);
	EXPECT_EQ(stone->drift_dir, Vector3(1, 0, 0));

	frames(540);
	EXPECT_NEAR(stone->drift_age, 19.0f, 1e-3f);
	EXPECT_NEAR(stone->boat->get_scale().x, 0.5f, 1e-3f);
	frames(61);
	EXPECT_FALSE(bool(stone->call("get_active")));
	EXPECT_FALSE(stone->boat->is_visible());
	EXPECT_FALSE(stone->ripple->is_visible());
	EXPECT_EQ(String(stone->call("get_prompt")), String::utf8("按 E 折一只纸船"));

	// A player on the stone itself sends the next one toward -z, at full size again.
	stone->call("interact", at + Vector3(0.05f, 0, 0.05f));
	EXPECT_EQ(stone->drift_dir, Vector3(0, 0, -1));
	EXPECT_TRUE(stone->boat->get_scale().is_equal_approx(Vector3(1, 1, 1)));
	EXPECT_EQ(stone->get_launches(), 2);
}

TEST_F(UsablePropTest, APaperBoatWithoutTerrainFloatsAtTheHeightOfZero) {
	PaperBoat *stone = add_prop<PaperBoat>("PaperBoat", Vector3(1, 3, 1));
	EXPECT_EQ(stone->get_global_position().y, 0.0f);
	stone->interact(Vector3(1, 0, 5));
	frames(1);
	EXPECT_NEAR(stone->boat->get_global_position().y, 0.02f + 0.01f * std::sin(3.0f / 60.0f), 1e-6f);
}

TEST_F(UsablePropTest, APaperPlaneGlidesWithACappedSinkAndLandsFlat) {
	add_terrain();
	Player *thrower = add_player(Vector3(0, 0, 10));
	hold_still(thrower);
	PaperPlane *stand = add_prop<PaperPlane>("PaperPlane", Vector3(0, 0, 8));
	stand->call("interact", Vector3(0, 0, 10));
	EXPECT_EQ(stand->get_flights(), 0); // before the first frame the player is not known yet
	frames(1);

	struct Case {
		Vector3 facing;
		Vector3 dir;
	};
	const Case cases[] = {
		{ Vector3(0, 0, 0), Vector3(0, 0, 1) },
		{ Vector3(0.07f, 0, 0.07f), Vector3(0, 0, 1) },
		{ Vector3(-1, 0, 0), Vector3(-1, 0, 0) },
	};
	const Vector3 from(2, terrain->height_at(2, 9) + 40.0f, 9);
	for (const Case &c : cases) {
		thrower->facing = c.facing;
		stand->flying = false;
		stand->rest_timer = 0.0f;
		stand->call("interact", from);
		EXPECT_TRUE(stand->get_active());
		EXPECT_EQ(String(stand->call("get_prompt")), String::utf8("纸飞机还在飞"));
		EXPECT_TRUE(stand->plane->get_global_position().is_equal_approx(from + 0.7f * c.dir + Vector3(0, 1.25f, 0))) << c.facing.x;
		EXPECT_TRUE(stand->velocity.is_equal_approx(6.0f * c.dir + Vector3(0, 1.6f, 0))) << c.facing.x;
	}
	EXPECT_EQ(stand->get_flights(), 3);
	stand->call("interact", from);
	EXPECT_EQ(stand->get_flights(), 3);

	// High above the ground, no sky: the sink reaches its cap and stays there.
	float lowest = 0.0f;
	for (int k = 0; k < 600; k++) {
		frames(1);
		lowest = std::min(lowest, stand->velocity.y);
	}
	EXPECT_FLOAT_EQ(lowest, -1.1f);
	EXPECT_TRUE(stand->get_active());

	// From a stand's height it comes down and lies flat on the ground.
	stand->flying = false;
	stand->rest_timer = 0.0f;
	thrower->facing = Vector3(0, 0, 1);
	stand->call("interact", Vector3(0, terrain->height_at(0, 10), 10));
	int guard = 0;
	while (stand->get_active() && guard++ < 900) {
		frames(1);
	}
	ASSERT_FALSE(stand->get_active());
	const Vector3 down = stand->plane->get_global_position();
	EXPECT_NEAR(down.y, terrain->height_at(down.x, down.z) + 0.04f, 1e-4f);
	EXPECT_EQ(stand->plane->get_rotation().x, 0.0f);
	EXPECT_EQ(stand->plane->get_rotation().z, 0.0f);
	EXPECT_TRUE(stand->plane->is_visible());

	// Within 0.8 s of landing a press does nothing; after it the plane goes again.
	frames(40);
	stand->call("interact", Vector3(0, 0, 10));
	EXPECT_FALSE(stand->get_active());
	frames(10);
	stand->call("interact", Vector3(0, 0, 10));
	EXPECT_TRUE(stand->get_active());
	EXPECT_EQ(stand->get_flights(), 5);
}

TEST_F(UsablePropTest, APaperPlaneThatNeverLandsHangsAfterFourteenSecondsThenGoes) {
	Node3D *thrower = add_stand_in(Vector3(0, 0, 0));
	(void)thrower;
	PaperPlane *stand = add_prop<PaperPlane>("PaperPlane", Vector3(0, 0, 0));
	EXPECT_EQ(stand->get_plane_pos(), Vector3());
	frames(1);
	stand->call("interact", Vector3(0, 200, 0));
	EXPECT_TRUE(stand->velocity.is_equal_approx(Vector3(0, 1.6f, 6)));
	frames(14 * 60 + 2);
	EXPECT_FALSE(stand->get_active());
	const Vector3 hung = stand->plane->get_global_position();
	EXPECT_GT(hung.y, 100.0f);
	frames(5 * 60);
	EXPECT_TRUE(stand->plane->is_visible());
	EXPECT_EQ(stand->plane->get_global_position(), hung);
	frames(62);
	EXPECT_FALSE(stand->plane->is_visible());
	EXPECT_EQ(stand->rest_timer, 0.0f);
}

TEST_F(UsablePropTest, TheBreezeGrowsWithRain) {
	struct Case {
		float rain;
		float amplitude;
	};
	EXPECT_EQ(PaperPlane::breeze_amplitude(nullptr), 0.0f);
	add_sky();
	const Case cases[] = { { 0.0f, 0.2f }, { 0.5f, 0.5f }, { 1.0f, 0.8f } };
	for (const Case &c : cases) {
		sky->rain_amount = c.rain;
		EXPECT_FLOAT_EQ(PaperPlane::breeze_amplitude(sky), c.amplitude) << c.rain;
	}
}

TEST_F(UsablePropTest, PorchLightsHangOnTheirWireAndGlowOnlyWhenSwitchedOnInTheDark) {
	struct Rest {
		int bulb;
		Vector3 at;
	};
	const Rest rests[] = { { 0, Vector3(-2.25f, -0.1184f, 0) }, { 7, Vector3(-0.15f, -0.2198f, 0) }, { 15, Vector3(2.25f, -0.1184f, 0) } };
	for (const Rest &r : rests) {
		EXPECT_LT((PorchLights::bulb_rest_position(r.bulb) - r.at).length(), 1e-4f) << r.bulb;
	}
	EXPECT_NEAR(PorchLights::wire_point(4).y, -0.14f, 1e-6f);
	EXPECT_EQ(PorchLights::wire_point(8), Vector3(-0.78f, 0, 0));
	EXPECT_NEAR(PorchLights::wire_point(24).x, 2.35f, 1e-6f);

	add_director();
	add_sky();
	PorchLights *string = add_prop<PorchLights>("PorchLights", Vector3(1, 2.4f, 1));
	EXPECT_TRUE(string->get_interact_pos().is_equal_approx(Vector3(1, 1.4f, 1)));
	EXPECT_EQ(string->get_bulb_count(), 16);
	// Each wire piece spans exactly from one point to the next.
	MultiMeshInstance3D *wire = Object::cast_to<MultiMeshInstance3D>(string->get_node_or_null(NodePath("Wire")));
	ASSERT_NE(wire, nullptr);
	for (int k = 0; k < 24; k++) {
		const Transform3D piece = wire->get_multimesh()->get_instance_transform(k);
		EXPECT_TRUE((piece.xform(Vector3(0, 0.5f, 0)) - PorchLights::wire_point(k + 1)).length() < 1e-5f) << k;
		EXPECT_TRUE((piece.xform(Vector3(0, -0.5f, 0)) - PorchLights::wire_point(k)).length() < 1e-5f) << k;
	}

	struct Case {
		float time;
		bool lit;
	};
	const Case cases[] = { { 0.26f, false }, { 0.74f, false }, { 0.2599f, true }, { 0.7401f, true }, { 0.5f, false } };
	for (const Case &c : cases) {
		sky->time_of_day = c.time;
		frames(1);
		EXPECT_EQ(string->is_lit(), c.lit) << c.time;
		EXPECT_EQ(string->lights[0]->is_visible(), c.lit);
		EXPECT_FLOAT_EQ(string->bulb_material->get_emission_energy_multiplier(), c.lit ? 2.4f : 0.06f);
	}

	sky->time_of_day = 0.9f;
	frames(7);
	bool twinkled = false;
	for (int i = 0; i < 16; i++) {
		twinkled = twinkled || std::fabs(string->bulb_multimesh->get_instance_transform(i).basis.get_column(0).x - 1.0f) > 1e-3f;
	}
	EXPECT_TRUE(twinkled);
	string->call("interact", Vector3());
	EXPECT_EQ(last_hint(), String::utf8("小灯串歇下了 · 只剩瓦檐的风"));
	EXPECT_FLOAT_EQ(last_seconds(), 2.6f);
	EXPECT_EQ(String(string->call("get_prompt")), String::utf8("按 E 点亮小灯串"));
	frames(1);
	EXPECT_FALSE(string->is_lit());
	EXPECT_FALSE(string->lights[1]->is_visible());
	for (int i = 0; i < 16; i++) {
		const Transform3D bulb = string->bulb_multimesh->get_instance_transform(i);
		EXPECT_EQ(bulb.basis, Basis()) << i;
		EXPECT_NEAR(bulb.origin.x, string->bulb_rest[i].x + 0.012f * std::sin(1.1f * string->anim_time + 0.4f * static_cast<float>(i)), 1e-6f);
		EXPECT_EQ(bulb.origin.y, string->bulb_rest[i].y);
	}

	sky->time_of_day = 0.5f;
	string->call("interact", Vector3());
	EXPECT_EQ(last_hint(), String::utf8("门廊的小灯串亮了 · 一串暖黄"));
	EXPECT_EQ(String(string->call("get_prompt")), String::utf8("按 E 关掉小灯串"));
	frames(1);
	EXPECT_FALSE(string->is_lit());
}

TEST_F(UsablePropTest, ThePlayerUsesThePropWithTheInteractKey) {
	add_floor(0, 0, 0);
	add_director();
	HoneyStand *stand = add_prop<HoneyStand>("HoneyStand", Vector3(0, 0, -1.2f));
	add_player(Vector3(0, 0, 0));
	frames(2);
	EXPECT_EQ(player->interact_target, stand);
	press(KEY_E);
	frames(1);
	press(KEY_E, false);
	frames(1);
	EXPECT_EQ(stand->get_tastes(), 1);
	EXPECT_EQ(last_hint(), String::utf8("一勺蜂蜜 · 有野花、阳光和一点木头烟味"));
}

TEST_F(UsablePropTest, TheMainSceneStandsThePropsOnLandApartAndTheLightsUnderThePorch) {
	add_terrain();
	struct Case {
		const char *name;
		bool on_land;
	};
	const Case cases[] = { { "HoneyStand", true }, { "GardenGnome", true }, { "MenuBoard", true }, { "NetRack", true }, { "PainterEasel", true }, { "PaperPlane", true }, { "PaperBoat", false }, { "DockBell", false }, { "CheckersTable", true }, { "CompostBin", true }, { "Birdhouse", true } };
	for (const Case &c : cases) {
		const ScenePlacement placed = main_scene_placement<Interactable>(c.name);
		ASSERT_TRUE(placed.found) << c.name;
		EXPECT_NEAR(placed.position.y, terrain->height_at(placed.position.x, placed.position.z), 0.005f) << c.name;
		if (c.on_land) {
			EXPECT_FALSE(terrain->is_in_lake(placed.position.x, placed.position.z, 0.3f)) << c.name;
			EXPECT_GT(placed.position.y, terrain->water_level + 0.25f) << c.name;
		}
		EXPECT_EQ(usables_too_close(c.name), std::vector<std::string>()) << c.name;
	}
	// The stone lies at the home lake's edge, just above the water.
	const ScenePlacement stone = main_scene_placement<PaperBoat>("PaperBoat");
	EXPECT_GT(stone.position.y, terrain->water_level);
	EXPECT_LT(stone.position.y, terrain->water_level + 0.2f);
	EXPECT_LT(Vector2(stone.position.x, stone.position.z).distance_to(terrain->lake_center), 14.0f);

	// The wire's anchors under the porch roof's front edge (its underside about 3.09 m above the homestead's
	// origin there, the roof ending at z 13.45), as far from the door as the porch allows.
	const ScenePlacement lights = main_scene_placement<PorchLights>("PorchLights");
	ASSERT_TRUE(lights.found);
	EXPECT_NEAR(lights.position.y, 0.35f + 3.09f, 0.02f);
	EXPECT_NEAR(lights.position.x, 12.0f, 0.01f);
	EXPECT_GT(lights.position.z, 13.2f);
	EXPECT_LT(lights.position.z, 13.45f);
}
