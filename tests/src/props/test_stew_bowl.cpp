/*
 * Follows the bowls of a soup stand through taking, drinking, spilling, refilling and restoring
 * from a save file. One interact call does different things by state: it takes a bowl when the
 * hands are free, drinks the one being held, and only shows a hint when the stack is empty. A
 * director probe records the calls and hints in order, so the tests can check what is reported as
 * well as the count.
 */
#include "props/stew_and_lantern_fixture.h"
#include "props/stew_bowl.h"
#include "systems/save_system.h"
#include "wildlife_test_support.h"

#include <filesystem>
#include <fstream>

using namespace godot;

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

	// Dropping the calls made by the take leaves just those of the drink, whose order matters
	// here: the hint comes first, then the report.
	director->calls.clear();
	stand->interact(Vector3());
	EXPECT_EQ(director->calls, expected({ "flash_hint", "on_soup_drunk" }));
	EXPECT_EQ(director->hints.back().first, String::utf8("热汤下肚 · 从胃里暖到指尖"));
	EXPECT_FLOAT_EQ(director->hints.back().second, 3.2f);
	EXPECT_FALSE(stand->get_held_visible());
	// Each round takes a bowl and drinks it, so the count goes 2, 1, 0 and the drinks add up to 3.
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
		// 4294967297 is 2^32 + 1, which would turn into 1 if it were narrowed to 32 bits before
		// clamping. Getting 3 shows that the clamp sees the whole number.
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
	// The spilt bowl goes straight back on the stack, from 2 to 3, and no soup is reported as
	// drunk.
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
	// This point is 89 s after the drink but 99 s after the take, and the stack is still one
	// short, so the wait can't be 90 s counted from the take.
	step(89 * 60);
	EXPECT_EQ(stand->get_bowls_left(), 2);
	step(2 * 60);
	EXPECT_EQ(stand->get_bowls_left(), 3);
}

TEST_F(StewAndLanternTest, ASavedCountComesBackOnTheStand) {
	const std::filesystem::path path = std::filesystem::path(temp_dir()) / "user" / "savegame.cfg";
	std::filesystem::create_directories(path.parent_path());
	// The temporary stream closes at the end of this statement, so the file is complete before the
	// save system is created. The saved 1 differs from the 3 a new stand starts with, so a restore
	// that did nothing would show.
	std::ofstream(path, std::ios::binary) << "[game]\n\nstew_bowls=1\n";
	SaveSystem *save = memnew(SaveSystem);
	save->set_name("SaveSystem");
	scene_root()->add_child(save);
	StewBowl *stand = add_prop<StewBowl>("StewBowl");
	step(3);
	EXPECT_EQ(stand->get_bowls_left(), 1);
}
