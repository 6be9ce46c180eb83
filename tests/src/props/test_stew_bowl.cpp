#include "entities/player_fixture.h"
#include "props/stew_bowl.h"
#include "props/stew_pot.h"
#include "props/wish_lantern_dock.h"
#include "systems/game_director.h"
#include "systems/save_system.h"
#include "wildlife_test_support.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace godot;

class StewAndLanternTest : public PlayerTest {
protected:
	WildlifeDirectorProbe *director = nullptr;

	template <class T>
	T *add_prop(const char *p_name, const Vector3 &p_position = Vector3()) {
		T *prop = memnew(T);
		prop->set_name(p_name);
		prop->set_position(p_position);
		scene_root()->add_child(prop);
		return prop;
	}
	std::vector<std::string> expected(std::initializer_list<const char *> p_calls) { return std::vector<std::string>(p_calls.begin(), p_calls.end()); }
};

TEST_F(StewAndLanternTest, TheStewPotStirsForItsTimeAndReportsBeforeItsHint) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	director = add_director_probe(scene_root());
	StewPot *pot = add_prop<StewPot>("StewPot", Vector3(14, 3, -6));
	EXPECT_NEAR(pot->get_global_position().y, terrain->height_at(14, -6) + 0.02f, 1e-5f);
	EXPECT_TRUE(pot->get_steam_emitting());
	EXPECT_TRUE(pot->get_stir_ready());
	pot->interact(Vector3());
	EXPECT_FLOAT_EQ(pot->get_stir_time(), 2.6f);
	EXPECT_EQ(director->calls, expected({ "on_stew_stirred", "flash_hint" }));
	EXPECT_EQ(director->hints[0].first, String::utf8("汤搅匀了 · 热气一下涌起来"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.8f);
	step(156);
	EXPECT_GE(pot->get_stir_time(), 0.0f);
	step(2);
	EXPECT_EQ(pot->get_stir_time(), 0.0f);
	EXPECT_EQ(pot->bubbles->get_speed_scale(), 1.0);
	EXPECT_EQ(pot->get_prompt(), String::utf8("按 E 搅一搅汤"));

	const Ref<AudioStreamWAV> stir = StewPot::make_stir();
	ASSERT_EQ(clip_length(stir), 11025);
	EXPECT_EQ(clip_sample_at(stir, 0), 0);
	for (int64_t i = 0; i < 11025; i++) {
		ASSERT_LE(std::abs(static_cast<int>(clip_sample_at(stir, i))), 32000);
	}
}

TEST_F(StewAndLanternTest, BowlsAreTakenDrunkSpiltAndRefilled) {
	add_player(Vector3(0, 0, 1), false);
	hold_still(player);
	player->facing = Vector3();
	director = add_director_probe(scene_root());
	StewBowl *stand = add_prop<StewBowl>("StewBowl");
	EXPECT_EQ(stand->get_bowls_left(), 3);
	EXPECT_EQ(stand->get_prompt(), String::utf8("按 E 盛一碗热汤"));
	EXPECT_TRUE(stand->get_sip_ready());

	stand->interact(Vector3());
	EXPECT_TRUE(stand->get_holding());
	EXPECT_EQ(stand->get_bowls_left(), 2);
	EXPECT_EQ(stand->get_prompt(), String::utf8("按 E 喝掉热汤"));
	step(1);
	// With no facing the bowl floats 0.52 m toward +z, about 1.06 m up.
	const Vector3 held = stand->held_bowl->get_global_position() - player->get_global_position();
	EXPECT_NEAR(held.x, 0.0f, 1e-5f);
	EXPECT_NEAR(held.z, 0.52f, 1e-5f);
	EXPECT_NEAR(held.y, 1.06f, 0.0121f);

	director->calls.clear();
	stand->interact(Vector3());
	EXPECT_EQ(director->calls, expected({ "flash_hint", "on_soup_drunk" }));
	EXPECT_EQ(director->hints.back().first, String::utf8("热汤下肚 · 从胃里暖到指尖"));
	EXPECT_FLOAT_EQ(director->hints.back().second, 3.2f);
	EXPECT_FALSE(stand->get_held_visible());
	for (int i = 0; i < 2; i++) {
		stand->interact(Vector3());
		stand->interact(Vector3());
	}
	EXPECT_EQ(stand->get_bowls_left(), 0);
	EXPECT_EQ(stand->get_prompt(), String::utf8("按 E 看看空碗"));
	stand->interact(Vector3());
	EXPECT_EQ(director->hints.back().first, String::utf8("碗空了 · 锅边过一会儿会再补满"));
	EXPECT_FLOAT_EQ(director->hints.back().second, 2.6f);
	EXPECT_EQ(director->count("on_soup_drunk"), 3);

	// Restores are any integer, clamped whole.
	const struct {
		int64_t n;
		int shown;
	} restores[] = { { 5, 3 }, { -1, 0 }, { 4294967297LL, 3 }, { 1, 1 } };
	for (const auto &row : restores) {
		stand->call("set_bowls_left", row.n);
		EXPECT_EQ(stand->get_bowls_left(), row.shown) << row.n;
		int visible = 0;
		for (Node3D *bowl : stand->bowls) {
			visible += bowl->is_visible() ? 1 : 0;
		}
		EXPECT_EQ(visible, row.shown) << row.n;
	}
}

TEST_F(StewAndLanternTest, ACarriedBowlSpillsFarAwayAndTheStackRefillsAfterTheLastTake) {
	add_player(Vector3(0, 0, 1), false);
	hold_still(player);
	director = add_director_probe(scene_root());
	StewBowl *stand = add_prop<StewBowl>("StewBowl");
	stand->interact(Vector3());
	player->set_global_position(Vector3(0, 0, 6.5f));
	step(1);
	EXPECT_FALSE(stand->get_holding());
	EXPECT_EQ(stand->get_bowls_left(), 3);
	EXPECT_EQ(director->hints.back().first, String::utf8("走太急，汤洒了……"));
	EXPECT_FLOAT_EQ(director->hints.back().second, 2.4f);
	EXPECT_EQ(director->count("on_soup_drunk"), 0);

	// Taken at 0 s, drunk at 10 s: the stack is full again about 90 s after the drink.
	player->set_global_position(Vector3(0, 0, 1));
	stand->interact(Vector3());
	step(600);
	stand->interact(Vector3());
	EXPECT_EQ(stand->get_bowls_left(), 2);
	step(89 * 60);
	EXPECT_EQ(stand->get_bowls_left(), 2);
	step(2 * 60);
	EXPECT_EQ(stand->get_bowls_left(), 3);
}

TEST_F(StewAndLanternTest, ASavedCountComesBackOnTheStand) {
	const std::filesystem::path path = std::filesystem::path(temp_dir()) / "user" / "savegame.cfg";
	std::filesystem::create_directories(path.parent_path());
	std::ofstream(path, std::ios::binary) << "[game]\n\nstew_bowls=1\n";
	SaveSystem *save = memnew(SaveSystem);
	save->set_name("SaveSystem");
	scene_root()->add_child(save);
	StewBowl *stand = add_prop<StewBowl>("StewBowl");
	step(3);
	EXPECT_EQ(stand->get_bowls_left(), 1);
}

TEST_F(StewAndLanternTest, LanternsDriftOffGlowAtNightAndAreGone) {
	SkyCycle *sky = add_idle<SkyCycle>("SkyCycle");
	sky->time_of_day = 0.5f;
	director = add_director_probe(scene_root());
	WishLanternDock *dock = add_prop<WishLanternDock>("WishLanternDock", Vector3(2, 0.2f, 3));
	EXPECT_EQ(dock->get_active_count(), 0);
	dock->interact(Vector3());
	EXPECT_EQ(director->calls, expected({ "on_wish_lantern", "flash_hint" }));
	EXPECT_EQ(director->hints[0].first, String::utf8("放下一盏河灯 · 愿今夜好梦"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 3.2f);
	const Vector3 start = dock->get_released_pos(0);
	EXPECT_TRUE(start.is_equal_approx(Vector3(2, -0.52f, 4)));
	ASSERT_NE(dock->get_node_or_null(NodePath("WishLantern0")), nullptr);

	// A second press within 5 s does nothing.
	dock->interact(Vector3());
	EXPECT_EQ(dock->lanterns.size(), 1u);
	step(60);
	const Vector3 moved = dock->get_released_pos(0) - start;
	EXPECT_NEAR(Vector2(moved.x, moved.z).length(), 0.22f, 0.005f);
	EXPECT_NEAR(moved.x / moved.z, 0.05f, 1e-3f);
	EXPECT_NEAR(dock->get_released_pos(0).y, -0.52f, 0.0251f);

	// Four afloat is the most.
	for (int i = 0; i < 4; i++) {
		step(5 * 60 + 1);
		dock->interact(Vector3());
	}
	EXPECT_EQ(dock->get_active_count(), 4);
	EXPECT_EQ(dock->lanterns.size(), 4u);

	// At full night the paper glows and the light burns.
	sky->time_of_day = 0.0f;
	step(1);
	EXPECT_NEAR(dock->lanterns[0].material->get_emission_energy_multiplier(), 1.98f, 1e-5f);
	EXPECT_NEAR(dock->get_light_energy(), 0.306f, 0.0273f);

	// 45 s after its release the first lantern is gone, its place still known.
	step(45 * 60);
	EXPECT_FALSE(dock->lanterns[0].node.get()->is_visible());
	EXPECT_NE(dock->get_released_pos(0), Vector3());
	EXPECT_EQ(dock->get_released_pos(-1), Vector3());
	EXPECT_EQ(dock->get_released_pos(static_cast<int>(dock->lanterns.size())), Vector3());
	EXPECT_LT(dock->get_active_count(), 4);
	// Keep releasing as lanterns are spent: names and phases count on.
	for (int i = 0; i < 60 && dock->lanterns.size() < 11; i++) {
		dock->interact(Vector3());
		step(5 * 60 + 1);
	}
	ASSERT_GE(dock->lanterns.size(), 11u);
	EXPECT_FLOAT_EQ(dock->lanterns[10].phase, 0.6f);
	EXPECT_NE(dock->get_node_or_null(NodePath("WishLantern10")), nullptr);
}

TEST_F(StewAndLanternTest, EachUseCountsItsTaskOnceInTheDailyList) {
	add_player(Vector3(0, 0, 1), false);
	hold_still(player);
	GameDirector *real = memnew(GameDirector);
	real->set_name("GameDirector");
	scene_root()->add_child(real);
	real->apply_daily_serial("3;10,0,1;21,0,1;16,0,1");
	StewPot *pot = add_prop<StewPot>("StewPot", Vector3(3, 0, 0));
	StewBowl *stand = add_prop<StewBowl>("StewBowl");
	WishLanternDock *dock = add_prop<WishLanternDock>("WishLanternDock", Vector3(-3, 0, 0));
	step(1);
	for (int round = 0; round < 2; round++) {
		pot->interact(Vector3());
		stand->interact(Vector3());
		stand->interact(Vector3());
		dock->interact(Vector3());
		step(6 * 60);
	}
	EXPECT_EQ(std::string(real->get_daily_serial().utf8().get_data()), "3;10,1,1;21,1,1;16,1,1");
	EXPECT_TRUE(real->is_done());
}

// The props of this part of the game in a bare tree: without a toon shader, without any neighbour, and
// inside the editor, where nothing is built and the getters keep their defaults.
TEST_F(StewAndLanternTest, ThePropsStandAloneAndStayEmptyInTheEditor) {
	const struct {
		const char *name;
		std::function<Node3D *()> make;
		std::function<bool(Node3D *)> built;
	} props[] = {
		{ "StewPot", [] { return memnew(StewPot); }, [](Node3D *p) { return Object::cast_to<StewPot>(p)->get_stir_ready(); } },
		{ "StewBowl", [] { return memnew(StewBowl); }, [](Node3D *p) { return Object::cast_to<StewBowl>(p)->get_sip_ready(); } },
		{ "WishLanternDock", [] { return memnew(WishLanternDock); }, [](Node3D *p) { return p->get_child_count() > 0; } },
	};
	use_res_dir(temp_dir());
	for (const auto &row : props) {
		Node3D *alone = row.make();
		alone->set_name(row.name);
		scene_root()->add_child(alone);
		step(2);
		EXPECT_TRUE(row.built(alone)) << row.name;
		EXPECT_TRUE(alone->is_in_group("interactables")) << row.name;
		Object::cast_to<Interactable>(alone)->interact(Vector3());
		step(1);

		standin::set_editor_hint(true);
		Node3D *edited = row.make();
		scene_root()->add_child(edited);
		standin::set_editor_hint(false);
		step(1);
		EXPECT_FALSE(row.built(edited)) << row.name;
		EXPECT_EQ(edited->get_child_count(), 0) << row.name;
		EXPECT_FALSE(edited->is_in_group("interactables")) << row.name;
		alone->queue_free();
		edited->queue_free();
		step(1);
	}
}
