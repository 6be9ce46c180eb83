/*
 * Runs the save system beside a sky, a director and a player, and checks what reaches savegame.cfg
 * and what a later run takes back from it. The recurring cycle is end_run(), which deletes the
 * tree and thereby writes a save, then a file put in its place by the test, then start_run(),
 * where the save system loads as it enters a new tree over the same user folder. The order
 * matters: a file written before end_run() would be overwritten. Sky and director values can be
 * read straight after the start, while the player and nodes that join later are checked after a
 * frame.
 */
#include "test_support.h"

#include "entities/player/player.h"
#include "props/mailbox.h"
#include "props/shell_field.h"
#include "props/ship_quest.h"
#include "props/stew_bowl.h"
#include "systems/game_director.h"
#include "systems/save_system.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace godot;

namespace {

// The keys in the order in which they stand in the file; the round trip test compares them index
// by index. A key added to the save needs its place here and a new count in the tests that expect
// 26 or 22.
const char *const SAVE_KEYS[26] = {
	"time_of_day", "day_length", "day_count", "weather", "cloud", "cloud_target", "rain", "rain_target", "snow",
	"snow_target", "director_count", "director_done", "director_daily", "farm_plots", "chest_looted", "door_state",
	"windows_open", "shells_mask", "player_saved", "player_x", "player_y", "player_z", "star_wishes",
	"mailbox_read_day", "stew_bowls", "ship_quest"
};

} // namespace

// The node pointers belong to whichever tree is current. They dangle between end_run() and
// start_run(), so they may be used again only once the new run has assigned them. build_world()
// fills the tree that is already there, while start_run() makes its own.
class SaveSystemTest : public GameTest {
protected:
	SkyCycle *sky = nullptr;
	GameDirector *director = nullptr;
	SaveSystem *save = nullptr;
	Player *player = nullptr;

	std::string user_path(const std::string &p_name) { return temp_dir() + "/user/" + p_name; }

	// A node that builds itself on entering, as the scene's nodes do.
	template <class T>
	static T *add_node(const char *p_name, Node *p_parent) {
		// The name is set before the node enters, so it is already in place while the node builds
		// itself. The parent owns the node from then on; returning it lets one call supply the
		// parent for the next.
		T *node = memnew(T);
		node->set_name(p_name);
		p_parent->add_child(node);
		return node;
	}

	void write_user_file(const std::string &p_name, const std::string &p_text) {
		// Tests delete the whole user folder between runs, and some names carry a folder of their
		// own, such as logs/godot100.log, so the parents are created first.
		std::filesystem::create_directories(std::filesystem::path(user_path(p_name)).parent_path());
		std::ofstream(user_path(p_name), std::ios::binary) << p_text;
	}

	std::string read_user_file(const std::string &p_name) {
		// Binary mode returns the bytes unaltered, NULs included. A missing file reads as an empty
		// string.
		std::ifstream in(user_path(p_name), std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}

	// The scene's order: the sky, the director and the player first, the save system after them, as in
	// the main scene.
	void build_world(bool p_with_director = true, bool p_with_player = true) {
		sky = add_idle<SkyCycle>("SkyCycle");
		if (p_with_director) {
			director = memnew(GameDirector);
			director->set_name("GameDirector");
			scene_root()->add_child(director);
		}
		if (p_with_player) {
			player = add_idle<Player>("Player");
		}
		save = memnew(SaveSystem);
		save->set_name("SaveSystem");
		scene_root()->add_child(save);
	}

	// Throws the world away and builds it again over the same user folder, as a second run does.
	void restart(bool p_with_director = true) {
		end_run();
		start_run(p_with_director);
	}

	// The run ends as the game's does: every node leaves the tree (the save system writes its file).
	void end_run() {
		// The delete must come first, since it is what triggers the last save. Clearing the
		// pointer afterwards keeps the dead tree from being used or deleted again.
		delete tree_;
		tree_ = nullptr;
	}

	void start_run(bool p_with_director = true) {
		// Collected warnings are among what is cleared here, before the new tree exists, so that
		// the messages of this start can be counted on their own.
		standin::reset_process_state();
		tree_ = new standin::TestTree();
		Node3D *root = memnew(Node3D);
		root->set_name("Main");
		tree_->add(root);
		sky = add_idle<SkyCycle>("SkyCycle", root);
		// The old director died with the old tree. Without this line, a run started without one
		// would leave a dangling pointer.
		director = nullptr;
		if (p_with_director) {
			director = memnew(GameDirector);
			director->set_name("GameDirector");
			root->add_child(director);
		}
		player = add_idle<Player>("Player", root);
		save = memnew(SaveSystem);
		save->set_name("SaveSystem");
		root->add_child(save);
	}
};

TEST_F(SaveSystemTest, RoundTripRestoresEveryKeyInOrder) {
	build_world();
	tree_->step(1);
	sky->time_of_day = 0.61f;
	sky->day_length = 300.0f;
	sky->day_count = 16;
	// Setting the weather also chooses its targets: the test itself never assigns the 0.92 cloud
	// and 0.45 rain expected after the restart. The snow target is set later, so 0.75 is the value
	// that stays.
	sky->set_weather(2);
	sky->cloud = 0.5f;
	sky->rain_amount = 0.25f;
	sky->snow_amount = 0.125f;
	sky->snow_target = 0.75f;
	// Uses the same day as the sky, so the first frame has no reason to draw another list. After
	// the day, each group of the serial is task, progress and goal: one berry gives 0,1,3 and one
	// fish gives 1,1,2, while 21,0,1 and 17,0,1 stay without progress.
	director->new_day(16);
	director->on_berry_picked();
	director->on_fish_caught();
	player->set_global_position(Vector3(3.5f, 1.25f, -7.0f));
	player->star_wishes = 7;
	ASSERT_TRUE(bool(save->call("save_now")));
	EXPECT_TRUE(bool(save->call("get_has_save")));
	EXPECT_FALSE(FileAccess::file_exists("user://savegame.cfg.tmp"));

	Ref<ConfigFile> file;
	file.instantiate();
	ASSERT_EQ(file->load("user://savegame.cfg"), OK);
	EXPECT_EQ(file->get_sections().size(), 1);
	const PackedStringArray keys = file->get_section_keys("game");
	ASSERT_EQ(keys.size(), 26);
	// Comparing by index pins the order of the keys and not just their presence.
	for (int i = 0; i < 26; i++) {
		EXPECT_EQ(u8(keys[i]), SAVE_KEYS[i]);
	}

	// No frame runs before the checks that follow, so the sky and the director's list have to be
	// restored while the save system enters the tree.
	restart();
	EXPECT_FLOAT_EQ(sky->time_of_day, 0.61f);
	EXPECT_FLOAT_EQ(sky->day_length, 300.0f);
	EXPECT_EQ(sky->day_count, 16);
	EXPECT_EQ(sky->weather, 2);
	EXPECT_FLOAT_EQ(sky->cloud, 0.5f);
	EXPECT_FLOAT_EQ(sky->cloud_target, 0.92f);
	EXPECT_FLOAT_EQ(sky->rain_amount, 0.25f);
	EXPECT_FLOAT_EQ(sky->rain_target, 0.45f);
	EXPECT_FLOAT_EQ(sky->snow_amount, 0.125f);
	EXPECT_FLOAT_EQ(sky->snow_target, 0.75f);
	EXPECT_EQ(u8(director->get_daily_serial()), "16;0,1,3;21,0,1;17,0,1;1,1,2");
	// The restored day is the sky's day: no new list, no announcement at the first frame.
	tree_->step(1);
	EXPECT_EQ(u8(director->get_daily_serial()), "16;0,1,3;21,0,1;17,0,1;1,1,2");
	EXPECT_TRUE(save->player_restored);
	EXPECT_NEAR(player->get_global_position().distance_to(Vector3(3.5f, 1.25f, -7.0f)), 0.0f, 1e-5f);
	EXPECT_EQ(player->get_velocity(), Vector3());
	EXPECT_EQ(player->star_wishes, 7);
}

TEST_F(SaveSystemTest, APlayerGoneBeforeTheLastSaveKeepsItsPlace) {
	build_world(true, false);
	// After the save system in the tree, so it leaves the tree first when the scene closes.
	player = add_idle<Player>("Player");
	player->set_global_position(Vector3(5.0f, 1.0f, 5.0f));
	// This save sees the player at (5, 1, 5). The one written during end_run() finds the player
	// gone and has to repeat that place.
	ASSERT_TRUE(save->save_now());
	end_run();
	Ref<ConfigFile> file;
	file.instantiate();
	ASSERT_EQ(file->load("user://savegame.cfg"), OK);
	EXPECT_FLOAT_EQ(float(file->get_value("game", "player_x")), 5.0f);
	EXPECT_FLOAT_EQ(float(file->get_value("game", "player_y")), 1.0f);
}

TEST_F(SaveSystemTest, NegativeWishesRestoreAsNone) {
	build_world();
	end_run();
	write_user_file("savegame.cfg", "[game]\n\nstar_wishes=-3\n");
	start_run();
	// Starting from 4 makes the result telling: the 0 below has to come from the restore, which
	// turns -3 into no wishes.
	player->star_wishes = 4;
	tree_->step(1);
	EXPECT_EQ(player->star_wishes, 0);
}

TEST_F(SaveSystemTest, KeysOfAbsentObjectsPassThroughUnchanged) {
	// This world has no chest, door, windows, shells, mailbox, stew or ship, so their values have
	// to be carried from the old file into the new one. Odd forms such as "1,,1" must come back
	// character for character, without being tidied.
	write_user_file("savegame.cfg", "[game]\n\nchest_looted=true\ndoor_state=\"-1\"\nwindows_open=\"1,,1\"\n"
									"shells_mask=\"1001000001\"\nstar_wishes=5\nmailbox_read_day=12\nstew_bowls=1\n"
									"ship_quest=\"1|11110000000000000000000000000000|3\"\nfarm_plots=\"2,100,1,0;0,0,0,0\"\n");
	build_world();
	tree_->step(2);
	ASSERT_TRUE(save->save_now());
	Ref<ConfigFile> file;
	file.instantiate();
	ASSERT_EQ(file->load("user://savegame.cfg"), OK);
	EXPECT_EQ(bool(file->get_value("game", "chest_looted")), true);
	EXPECT_EQ(u8(file->get_value("game", "door_state")), "-1");
	EXPECT_EQ(u8(file->get_value("game", "windows_open")), "1,,1");
	EXPECT_EQ(u8(file->get_value("game", "shells_mask")), "1001000001");
	EXPECT_EQ(int(file->get_value("game", "star_wishes")), 5);
	EXPECT_EQ(int(file->get_value("game", "mailbox_read_day")), 12);
	EXPECT_EQ(int(file->get_value("game", "stew_bowls")), 1);
	EXPECT_EQ(u8(file->get_value("game", "ship_quest")), "1|11110000000000000000000000000000|3");
	// The farm waits in the director until its plots exist; a save meanwhile keeps it.
	EXPECT_EQ(u8(file->get_value("game", "farm_plots")), "2,100,1,0;0,0,0,0");
}

TEST_F(SaveSystemTest, LateNodesAreRestoredOnceWhenTheyAppear) {
	const std::string ship = "1|11100000000000000000000000000000|3";
	write_user_file("savegame.cfg", "[game]\n\nshells_mask=\"1001000001\"\nmailbox_read_day=1\nstew_bowls=1\nship_quest=\"" + ship + "\"\n");
	build_world();
	// Frames without the nodes: each restore keeps waiting for its own.
	tree_->step(3);
	ShellField *shells = add_node<ShellField>("Shells", scene_root());
	// The mailbox sits one level down, under Homestead, and has to be found there.
	Mailbox *mailbox = add_node<Mailbox>("Mailbox", add_node<Node3D>("Homestead", scene_root()));
	StewBowl *stew = add_node<StewBowl>("StewBowl", scene_root());
	ShipQuest *quest = add_node<ShipQuest>("ShipQuest", scene_root());
	tree_->step(1);
	EXPECT_EQ(u8(shells->get_collected_mask()), "1001000001");
	EXPECT_EQ(mailbox->get_read_day(), 1);
	// The saved read day is 1, which is also the day of a new sky, so the mailbox counts as read
	// today.
	EXPECT_TRUE(mailbox->get_read_today());
	EXPECT_EQ(stew->get_bowls_left(), 1);
	EXPECT_EQ(u8(quest->get_save_string()), ship);

	// Once restored, what the nodes do afterwards is theirs.
	shells->apply_collected_mask("0000000000");
	mailbox->set_read_day(-1);
	stew->set_bowls_left(3);
	quest->apply_save_string("0|00000000000000000000000000000000|0");
	// These frames would give a restore that was still waiting the chance to overwrite the values
	// just set.
	tree_->step(2);
	EXPECT_EQ(u8(shells->get_collected_mask()), "0000000000");
	EXPECT_EQ(mailbox->get_read_day(), -1);
	EXPECT_EQ(stew->get_bowls_left(), 3);
	EXPECT_EQ(u8(quest->get_save_string()), "0|00000000000000000000000000000000|0");
}

TEST_F(SaveSystemTest, DirectorCountAloneRestoresTheBerries) {
	struct Case {
		const char *count;
		const char *serial;
		bool done;
	};
	// The berry goal on day 1 is 6. A count of 4 is taken as it is, 7 is cut to 6 and so finishes
	// the task, and -3 is raised to 0.
	const Case cases[] = { { "4", "1;0,4,6", false }, { "7", "1;0,6,6", true }, { "0", "1;0,0,6", false }, { "-3", "1;0,0,6", false } };
	build_world();
	for (const Case &c : cases) {
		end_run();
		write_user_file("savegame.cfg", std::string("[game]\n\ndirector_count=") + c.count + "\n");
		start_run();
		EXPECT_EQ(u8(director->get_daily_serial()), c.serial) << c.count;
		EXPECT_EQ(director->is_done(), c.done) << c.count;
		// Restoring a count, even one that finishes the task, must not put up a message as if it
		// had just happened.
		EXPECT_EQ(director->message_timer, 0.0f) << c.count;
	}
}

TEST_F(SaveSystemTest, WithoutTheDirectorItsKeysAreLeftOut) {
	build_world(false);
	ASSERT_TRUE(save->save_now());
	Ref<ConfigFile> file;
	file.instantiate();
	ASSERT_EQ(file->load("user://savegame.cfg"), OK);
	// Of the 26 keys, four need the director: director_count, director_done, director_daily and
	// farm_plots. The other 22 are written even though no chest, door or mailbox exists.
	EXPECT_EQ(file->get_section_keys("game").size(), 22);
	EXPECT_FALSE(file->has_section_key("game", "director_daily"));
	restart();
	EXPECT_EQ(u8(director->get_daily_serial()), "1;0,0,6");
	// With no director keys in the file, the new director begins as in a first run, with the list
	// of day 1 and its intro_pinned flag set.
	EXPECT_TRUE(director->intro_pinned);
}

TEST_F(SaveSystemTest, DamagedFilesStartASaneWorldAndAreKeptAside) {
	struct Case {
		const char *name;
		std::string text;
		bool set_aside;
	};
	// A file that cannot be parsed, or that has no game section, is rejected as a whole: the
	// truncated one holds time_of_day=0.5, yet the world starts at 0.32. A file that parses loses
	// just its bad keys, which fall back to defaults and are not clamped, so rain=1.5 gives 0 and
	// not 1. The garbage text needs an explicit length because of its NUL bytes. 1e39 exceeds the
	// largest float, about 3.4e38, and would become infinite.
	const Case cases[] = {
		{ "empty", "", true },
		{ "garbage", std::string("\x89PNG\r\n\x1a\n\0\0\x13\xff[[[=", 16), true },
		{ "truncated", "[game]\n\ntime_of_day=0.5\nday_count=3\nweather=", true },
		{ "no game", "[settings]\nvolume=0.5\n", true },
		{ "bad values",
				"[game]\n\ntime_of_day=nan\nday_length=-5.0\nday_count=-4\nweather=99\ncloud=inf\ncloud_target=\"lots\"\n"
				"rain=1.5\nrain_target=-0.1\nsnow=[1, 2]\nsnow_target=0.5\ndirector_count=99999999999\n"
				"director_daily=7\nplayer_saved=true\nplayer_x=nan\nplayer_y=1e39\nplayer_z=2.0\n",
				false },
	};
	build_world();
	for (const Case &c : cases) {
		end_run();
		// end_run() has just saved, and an earlier case may have left a .bad file. With that name
		// taken, the next damaged file would go to .bad2 and the checks below would look in the
		// wrong place.
		std::filesystem::remove_all(temp_dir() + "/user");
		write_user_file("savegame.cfg", c.text);
		start_run();
		// The one line a set-aside prints, naming both files.
		ASSERT_EQ(standin::warnings().size(), c.set_aside ? 1u : 0u) << c.name;
		if (c.set_aside) {
			EXPECT_NE(standin::warnings()[0].text.find("user://savegame.cfg.bad"), std::string::npos) << c.name;
		}
		tree_->step(2);
		EXPECT_FLOAT_EQ(sky->time_of_day, 0.32f) << c.name;
		EXPECT_FLOAT_EQ(sky->day_length, 240.0f) << c.name;
		EXPECT_EQ(sky->day_count, 1) << c.name;
		EXPECT_EQ(sky->weather, 0) << c.name;
		EXPECT_FLOAT_EQ(sky->cloud, 0.0f) << c.name;
		EXPECT_FLOAT_EQ(sky->cloud_target, 0.0f) << c.name;
		EXPECT_FLOAT_EQ(sky->rain_amount, 0.0f) << c.name;
		EXPECT_FLOAT_EQ(sky->rain_target, 0.0f) << c.name;
		EXPECT_FLOAT_EQ(sky->snow_amount, 0.0f) << c.name;
		EXPECT_EQ(u8(director->get_daily_serial()), "1;0,0,6") << c.name;
		EXPECT_TRUE(std::isfinite(player->get_global_position().x)) << c.name;
		EXPECT_TRUE(std::isfinite(player->get_global_position().y)) << c.name;
		if (c.set_aside) {
			// Set aside means moved and not copied: the original name stays free until the next
			// save.
			EXPECT_FALSE(FileAccess::file_exists("user://savegame.cfg")) << c.name;
			EXPECT_EQ(read_user_file("savegame.cfg.bad"), c.text) << c.name;
		} else {
			EXPECT_TRUE(FileAccess::file_exists("user://savegame.cfg")) << c.name;
			// The one readable value of the file still comes through.
			EXPECT_FLOAT_EQ(sky->snow_target, 0.5f) << c.name;
		}
	}
	// A second damaged file does not take the first one's place.
	end_run();
	std::filesystem::remove_all(temp_dir() + "/user");
	write_user_file("savegame.cfg", cases[3].text);
	start_run();
	// The end of this run writes a new savegame.cfg, which is removed to make room for a second
	// damaged file. The first .bad is still there, so the second file has to take the next name.
	end_run();
	std::filesystem::remove(user_path("savegame.cfg"));
	write_user_file("savegame.cfg", "[game");
	start_run();
	EXPECT_EQ(read_user_file("savegame.cfg.bad"), cases[3].text);
	EXPECT_EQ(read_user_file("savegame.cfg.bad2"), "[game");
}

TEST_F(SaveSystemTest, AFailedWriteKeepsTheOldFileAndSaysSo) {
	build_world();
	ASSERT_TRUE(save->save_now());
	const std::string before = read_user_file("savegame.cfg");
	// A changed day makes a new save differ from the old one, so equal bytes below mean that the
	// old file was not replaced.
	sky->day_count = 9;
	// The temporary file cannot be created: the old save must stay whole.
	std::filesystem::create_directories(user_path("savegame.cfg.tmp"));
	standin::clear_warnings();
	EXPECT_FALSE(save->save_now());
	EXPECT_EQ(read_user_file("savegame.cfg"), before);
	ASSERT_EQ(standin::warnings().size(), 1u);
	EXPECT_NE(standin::warnings()[0].text.find("user://savegame.cfg"), std::string::npos);
	// The folder in the temporary file's way is not the game's to remove.
	EXPECT_TRUE(std::filesystem::is_directory(user_path("savegame.cfg.tmp")));
	std::filesystem::remove_all(user_path("savegame.cfg.tmp"));
	// Once the path is clear the same call succeeds, so one failed write does not stop later ones.
	EXPECT_TRUE(save->save_now());
	EXPECT_NE(read_user_file("savegame.cfg"), before);
}

TEST_F(SaveSystemTest, OutOfRangeValuesRestoreTheSpawnAndRefuseTheSerials) {
	// A refused place leaves the player where it stands. The test puts it at this spot before the
	// first frame, so finding it there means the saved place was not used.
	const Vector3 spawn(0.0f, 1.0f, -28.0f);
	struct Case {
		const char *name;
		std::string keys;
		Vector3 place;
		// Not checked when null.
		const char *daily;
		const char *farm;
		int day;
	};
	// The four-task list is accepted. The five-task one has the same form but is one task too
	// long, and it is refused whole instead of being cut to four. The padded one starts like a
	// normal serial and fails on its length.
	const std::string five_tasks = "2;0,0,3;19,0,1;10,0,1;11,0,1;5,0,1";
	const std::string four_tasks = "2;0,0,3;19,0,1;10,0,1;11,0,1";
	const std::string padded = "3;0,1,4" + std::string(300, ';');
	const int max_day = SkyCycle::MAX_DAY_COUNT;
	// Several cases straddle a limit: 223.5 is still a valid place and 224.5 is not, and four farm
	// plots are taken where five are refused. One missing coordinate discards the whole place. A
	// day past the last is lowered to the last one and does not fall back to day 1, even when the
	// number does not fit 32 bits.
	const Case cases[] = {
		{ "a place at the world's far corner", "player_x=223.5\nplayer_y=150.0\nplayer_z=-223.5\n", Vector3(223.5f, 150.0f, -223.5f), "1;0,0,6", "", 1 },
		{ "east of the terrain", "player_x=224.5\nplayer_y=1.0\nplayer_z=0.0\n", spawn, "1;0,0,6", "", 1 },
		{ "south of the terrain", "player_x=0.0\nplayer_y=1.0\nplayer_z=-300.0\n", spawn, "1;0,0,6", "", 1 },
		{ "100 km up", "player_x=3.0\nplayer_y=100000.0\nplayer_z=4.0\n", spawn, "1;0,0,6", "", 1 },
		{ "below the fall reset", "player_x=3.0\nplayer_y=-61.0\nplayer_z=4.0\n", spawn, "1;0,0,6", "", 1 },
		{ "a height missing", "player_x=3.0\nplayer_z=4.0\n", spawn, "1;0,0,6", "", 1 },
		{ "a full list", "day_count=2\ndirector_daily=\"" + four_tasks + "\"\n", spawn, "2;0,0,3;19,0,1;10,0,1;11,0,1", "", 2 },
		{ "a list longer than a day has", "director_daily=\"" + five_tasks + "\"\n", spawn, "1;0,0,6", "", 1 },
		{ "a list padded past any list's length", "director_daily=\"" + padded + "\"\n", spawn, "1;0,0,6", "", 1 },
		{ "a whole farm", "farm_plots=\"2,100,1,0;1,40,0,1;0,0,0,0;0,0,0,0\"\n", spawn, "1;0,0,6", "2,100,1,0;1,40,0,1;0,0,0,0;0,0,0,0", 1 },
		{ "a farm of more plots than there are", "farm_plots=\"0,0,0,0;0,0,0,0;0,0,0,0;0,0,0,0;2,100,1,0\"\n", spawn, "1;0,0,6", "", 1 },
		{ "the last day", "day_count=" + std::to_string(max_day) + "\n", spawn, nullptr, "", max_day },
		{ "a day past the last", "day_count=2147483647\n", spawn, nullptr, "", max_day },
		{ "a day beyond 32 bits", "day_count=99999999999\n", spawn, nullptr, "", max_day },
	};
	build_world();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		end_run();
		write_user_file("savegame.cfg", "[game]\n\nplayer_saved=true\n" + c.keys);
		start_run();
		// The player must not move by itself during the frame, since the distance check allows
		// just 0.0001.
		hold_still(player);
		player->set_global_position(spawn);
		tree_->step(1);
		EXPECT_NEAR(player->get_global_position().distance_to(c.place), 0.0f, 1e-4f);
		// The list of a restored day is that day's own, drawn afresh.
		if (c.daily) {
			EXPECT_EQ(u8(director->get_daily_serial()), c.daily);
		}
		// No plots exist in this world, so an accepted serial is still waiting in the director,
		// while a refused one leaves the field empty.
		EXPECT_EQ(u8(director->pending_farm_serial), c.farm);
		EXPECT_EQ(sky->day_count, c.day);
		// The next midnight, and a night's sleep, stop at the last day instead of wrapping.
		sky->advance_days(1);
		EXPECT_EQ(sky->day_count, std::min(c.day + 1, max_day));
		ASSERT_TRUE(save->save_now());
		Ref<ConfigFile> file;
		file.instantiate();
		ASSERT_EQ(file->load("user://savegame.cfg"), OK);
		// Read as 64 bits, so that a day too large for an int would show here instead of being cut
		// to fit.
		EXPECT_EQ(int64_t(file->get_value("game", "day_count")), std::min(c.day + 1, max_day));
		// A refused list must not find its way back into the file; the padded one alone is 307
		// characters long.
		EXPECT_LE(u8(file->get_value("game", "director_daily")).size(), 64u);
	}
}

TEST_F(SaveSystemTest, ASaveThatCannotBeReadIsNeverWrittenOverInThatRun) {
	build_world();
	end_run();
	// A folder in the file's place cannot be opened: it is there, so it is not a missing save.
	std::filesystem::remove(user_path("savegame.cfg"));
	std::filesystem::create_directories(user_path("savegame.cfg"));
	write_user_file("savegame.cfg/notes.txt", "mine");
	standin::clear_warnings();
	start_run();
	EXPECT_FALSE(save->loaded);
	EXPECT_FALSE(save->load_now());
	// The 31 seconds run past the regular save, and a close request and the end of the run follow.
	// Each of these normally writes the file, and each has to hold back here.
	tree_->step(31, 1.0);
	save->notification(Node::NOTIFICATION_WM_CLOSE_REQUEST);
	end_run();
	EXPECT_TRUE(std::filesystem::is_directory(user_path("savegame.cfg")));
	EXPECT_EQ(read_user_file("savegame.cfg/notes.txt"), "mine");
	EXPECT_FALSE(std::filesystem::exists(user_path("savegame.cfg.tmp")));
	EXPECT_FALSE(std::filesystem::exists(user_path("savegame.cfg.bad")));
	// One warning covers the whole run: the saves that were held back add none of their own.
	ASSERT_EQ(standin::warnings().size(), 1u);
	EXPECT_NE(standin::warnings()[0].text.find("user://savegame.cfg"), std::string::npos);

	// Once the folder is gone, the next run saves as usual.
	std::filesystem::remove_all(user_path("savegame.cfg"));
	start_run();
	EXPECT_TRUE(save->save_now());
	EXPECT_TRUE(std::filesystem::is_regular_file(user_path("savegame.cfg")));
}

TEST_F(SaveSystemTest, WritesEveryThirtySecondsAndWhenAskedToClose) {
	build_world();
	// Each frame counts as one second, so 29 of them stay just short of the first save and the
	// next one reaches it.
	tree_->step(29, 1.0);
	EXPECT_FALSE(FileAccess::file_exists("user://savegame.cfg"));
	tree_->step(1, 1.0);
	EXPECT_TRUE(FileAccess::file_exists("user://savegame.cfg"));
	// The file is removed before each further trigger, so its return can be credited to that
	// trigger: first the close request, then leaving the tree.
	std::filesystem::remove(user_path("savegame.cfg"));
	save->notification(Node::NOTIFICATION_WM_CLOSE_REQUEST);
	EXPECT_TRUE(FileAccess::file_exists("user://savegame.cfg"));
	std::filesystem::remove(user_path("savegame.cfg"));
	scene_root()->remove_child(save);
	EXPECT_TRUE(FileAccess::file_exists("user://savegame.cfg"));
	// A node taken out of the tree is no longer freed with it, so the test has to delete it.
	memdelete(save);
	save = nullptr;
}

TEST_F(SaveSystemTest, LoadNowWithoutAFileReportsFalse) {
	build_world();
	// The start counts as applied even when there is nothing to load; loaded is what tells whether
	// a file was read.
	EXPECT_TRUE(save->applied);
	EXPECT_FALSE(save->loaded);
	EXPECT_FALSE(bool(save->call("load_now")));
	EXPECT_FALSE(bool(save->call("get_has_save")));
}

TEST_F(SaveSystemTest, OldLogsAreTrimmedToEightMegabytes) {
	// Trimming starts above 10 MiB and then removes the oldest files until 8 MiB are left. Twelve
	// files lose 4, and 4 * 1024 gives the 4096 KB of the message. Exactly 10 files are not over
	// the limit, so they stay and nothing is printed.
	struct Case {
		int files;
		int removed;
		const char *line;
	};
	// One file per MiB, oldest first; the engine's own log is never counted or removed.
	const Case cases[] = {
		{ 12, 4, "[SaveSystem] 日志目录超过 10MB，已清理最旧日志 4 个，释放 4096 KB\n" },
		{ 10, 0, "" },
	};
	build_world();
	for (const Case &c : cases) {
		std::filesystem::remove_all(user_path("logs"));
		const auto now = std::filesystem::file_time_type::clock::now();
		for (int i = 0; i < c.files; i++) {
			const std::string name = "logs/godot" + std::to_string(100 + i) + ".log";
			write_user_file(name, std::string(1048576, 'x'));
			// The files are written within moments of each other, so their ages are set by hand:
			// with 12 files the first is dated 12 hours back and the last 1 hour.
			std::filesystem::last_write_time(user_path(name), now - std::chrono::hours(c.files - i));
		}
		// If these 3 MiB were counted, the case of 10 files would come to 13 and set off the
		// trimming.
		write_user_file("logs/godot.log", std::string(3 * 1048576, 'x'));
		standin::begin_capture();
		save->call("trim_logs");
		const standin::Captured out = standin::end_capture();
		EXPECT_EQ(out.out, c.line) << c.files;
		for (int i = 0; i < c.files; i++) {
			EXPECT_EQ(std::filesystem::exists(user_path("logs/godot" + std::to_string(100 + i) + ".log")), i >= c.removed) << i;
		}
		EXPECT_TRUE(std::filesystem::exists(user_path("logs/godot.log")));
	}
}
