/*
 * Checks the stew pot by itself, then the pot, the bowl stand and the lantern dock together
 * against a real GameDirector, and last each of the three alone and in the editor. The first test
 * uses a director probe to see the order of calls, while the second reads the result from the
 * daily serial. The props are driven through interact, with stepped frames letting their timers
 * run down.
 */
#include "props/stew_and_lantern_fixture.h"
#include "props/stew_bowl.h"
#include "props/stew_pot.h"
#include "props/wish_lantern_dock.h"
#include "systems/game_director.h"
#include "wildlife_test_support.h"

#include <cmath>
#include <functional>

using namespace godot;

TEST_F(StewAndLanternTest, TheStewPotStirsForItsTimeAndReportsBeforeItsHint) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	director = add_director_probe(scene_root());
	StewPot *pot = add_prop<StewPot>("StewPot", Vector3(14, 3, -6));
	EXPECT_NEAR(pot->get_global_position().y, terrain->height_at(14, -6) + 0.02f, 1e-5f);
	EXPECT_TRUE(pot->get_steam_emitting());
	EXPECT_TRUE(pot->get_stir_ready());
	pot->interact(Vector3());
	EXPECT_FLOAT_EQ(pot->get_stir_time(), 2.6f);
	// The pot reports the stir before it shows its hint, the reverse of the order the stand uses
	// for a drink.
	EXPECT_EQ(director->calls, expected({ "on_stew_stirred", "flash_hint" }));
	EXPECT_EQ(director->hints[0].first, String::utf8("汤搅匀了 · 热气一下涌起来"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 2.8f);
	// 156 frames are exactly 2.6 s, where rounding may leave a tiny rest, so the check only rules
	// out a negative time. Two frames later it must be exactly 0.
	step(156);
	EXPECT_GE(pot->get_stir_time(), 0.0f);
	step(2);
	EXPECT_EQ(pot->get_stir_time(), 0.0f);
	EXPECT_EQ(pot->bubbles->get_speed_scale(), 1.0);
	EXPECT_EQ(pot->get_prompt(), String::utf8("按 E 搅一搅汤"));

	const Ref<AudioStreamWAV> stir = StewPot::make_stir();
	ASSERT_EQ(clip_length(stir), 11025);
	EXPECT_EQ(clip_sample_at(stir, 0), 0);
	// The bound of 32000 keeps the sound below the 16-bit limit of 32767. ASSERT ends the test at
	// the first sample that breaks it.
	for (int64_t i = 0; i < 11025; i++) {
		ASSERT_LE(std::abs(static_cast<int>(clip_sample_at(stir, i))), 32000);
	}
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
	// The stand needs two calls a round, one to take and one to drink. The second round repeats
	// all three tasks, yet the middle number of each group stays at 1 in the serial below.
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

		// The hint is on just while the node is created and enters the tree, which is when it
		// decides whether to build. The frame after that runs with the hint off, and the node must
		// still be empty.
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
		// queue_free only takes effect at the end of a frame, so this step clears both nodes
		// before the next row adds its own.
		step(1);
	}
}
