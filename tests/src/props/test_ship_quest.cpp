/*
 * Walks the ship quest through its stages: the first use of the plan starts it and shows the
 * parts, picking parts up fills a stock, and the next use installs that stock at once. Three
 * values carry the state, namely a started flag, a mask of 32 taken parts and an installed count;
 * the carried number is the parts taken less those installed. The save string holds these three,
 * and the tracker text, stage and prompts have to agree with them after play and after a restore
 * alike. The quest reports through the director's hints, which the tests read back.
 */
#include "props/ship_quest_fixture.h"

#include "systems/save_system.h"

#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/scene_tree.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace godot;

namespace {

const char *const START_MESSAGE = "主线开始 ·「离岸」\n在岛上找回 32 个船件，把大船重新拼起来";
const char *const INTRO_HINT = "听说西边河口的旧船坞里，停着一条没造完的船";

} // namespace

TEST_F(ShipQuestTest, FreshGameStartsAtThePlanAndInstallsWhatIsCarried) {
	add_quest();
	EXPECT_EQ(u8(quest->get_prompt()), "按 E 看看旧船图");
	EXPECT_FALSE(quest->is_started());
	EXPECT_EQ(quest->get_parts_visible(), 0);
	EXPECT_FALSE(quest->tracker_layer->is_visible());
	// Every part exists from the start and is already one of the things the player's scan looks at.
	for (int i = 0; i < ShipQuest::PART_COUNT; i++) {
		ShipPart *p = part(i);
		ASSERT_NE(p, nullptr) << "Part" << i;
		EXPECT_TRUE(p->is_in_group("interactables")) << "Part" << i;
		EXPECT_EQ(u8(p->get_prompt()), "") << "Part" << i;
	}
	// Before the start a pick-up does nothing.
	part(0)->interact(Vector3());
	EXPECT_FALSE(quest->is_part_taken(0));

	// The intro hint comes once, six seconds in.
	tree_->step(354);
	EXPECT_TRUE(director->hints.empty());
	tree_->step(12);
	ASSERT_EQ(director->hints.size(), 1u);
	EXPECT_EQ(director->hints[0].first, INTRO_HINT);
	EXPECT_FLOAT_EQ(director->hints[0].second, 3.0f);
	tree_->step(600);
	EXPECT_EQ(director->hints.size(), 1u);

	quest->interact(Vector3());
	EXPECT_EQ(last_hint(), START_MESSAGE);
	EXPECT_EQ(quest->get_parts_visible(), 32);
	EXPECT_TRUE(quest->tracker_layer->is_visible());
	// Part0 lies on the homestead's pad; every part 0.18 m above the ground under it.
	const Vector3 first = part(0)->get_global_position();
	EXPECT_NEAR(first.x, 12.9f, 1e-4f);
	EXPECT_NEAR(first.y, 0.53f, 0.01f);
	EXPECT_NEAR(first.z, 3.2f, 1e-4f);
	for (int i = 0; i < ShipQuest::PART_COUNT; i++) {
		// Only x and z come from the table; the height is taken from the terrain, so moving a part
		// needs no new height.
		const ShipQuest::PartInfo &info = ShipQuest::PARTS[i];
		const Vector3 at = part(i)->get_global_position();
		EXPECT_NEAR(at.y, terrain->height_at(info.x, info.z) + 0.18f, 1e-3f) << "Part" << i;
	}
	EXPECT_EQ(u8(part(20)->get_prompt()), "按 E 拾取「主桅」");

	part(3)->interact(Vector3());
	part(20)->interact(Vector3());
	// The second press on a part already taken must not count, or the stock would be 3.
	part(20)->interact(Vector3());
	EXPECT_EQ(last_hint(), "找到「主桅」· 带回旧船坞安装");
	EXPECT_EQ(quest->get_carried(), 2);
	EXPECT_EQ(quest->get_parts_visible(), 30);
	EXPECT_FALSE(part(20)->is_visible());
	EXPECT_EQ(u8(part(20)->get_prompt()), "");
	EXPECT_EQ(u8(quest->get_prompt()), "按 E 安装零件（2）");
	// The last line, the call back to the dock, appears only while something waits to be
	// installed; it is gone from the text checked after the installation.
	EXPECT_EQ(u8(quest->tracker_label->get_text()), "离岸 · 已装 0 / 32\n已找 2 · 待安装 2\n下一段：龙骨与肋材 · 去木屋院子找\n回旧船坞按 E 安装");

	// One interact() serves three cases in turn: it starts the quest, installs whatever is
	// carried, or, with nothing carried, names the next section.
	quest->interact(Vector3());
	EXPECT_EQ(last_hint(), "装上了 2 个船件 · 已装 2 / 32");
	EXPECT_EQ(quest->get_carried(), 0);
	EXPECT_EQ(quest->get_installed(), 2);
	// Two parts are short of the seven that the first stage takes.
	EXPECT_EQ(quest->get_stage(), 0);
	EXPECT_EQ(u8(quest->get_prompt()), "按 E 查看船坞进度");
	EXPECT_EQ(u8(quest->tracker_label->get_text()), "离岸 · 已装 2 / 32\n已找 2 · 待安装 0\n下一段：龙骨与肋材 · 去木屋院子找");

	quest->interact(Vector3());
	EXPECT_EQ(last_hint(), "还缺零件 · 下一段是「龙骨与肋材」");
	// The ones stand at places 3 and 20, counted from 0: the mask records which parts were found,
	// the last field only how many are fitted.
	EXPECT_EQ(u8(quest->get_save_string()), "1|00010000000000000000100000000000|2");
}

// The player's own scan finds a shown part and uses it with the interact key.
TEST_F(ShipQuestTest, PlayerScanPicksUpAShownPart) {
	add_quest();
	quest->interact(Vector3());
	const Vector3 at = part(0)->get_global_position();
	// Nearer to it than to its neighbours in the yard.
	add_floor(at.x - 0.3f, at.z - 0.6f, at.y - 0.18f);
	add_player(Vector3(at.x - 0.3f, at.y - 0.18f, at.z - 0.6f));
	tree_->step(3);
	ASSERT_EQ(player->interact_target, part(0));
	EXPECT_EQ(u8(player->prompt_label->get_text()), "按 E 拾取「龙骨木·前」");
	press(KEY_E);
	// The key is down for two frames, yet only one part may be picked up.
	tree_->step(2);
	press(KEY_E, false);
	EXPECT_TRUE(quest->is_part_taken(0));
	EXPECT_EQ(quest->get_carried(), 1);
}

// The rules behind the table: the text needs exactly three fields and a mask of exactly 32
// characters, or it is dropped whole. In the mask only "1" counts as taken. A taken part means the
// quest has started even if the first field says 0, and the last field is clamped between 0 and
// the number taken.
TEST_F(ShipQuestTest, SaveStringsRestoreOrChangeNothing) {
	// Every case is applied over the same state: started, parts 0 and 1 taken, one of them installed.
	const char *const BASE = "1|11000000000000000000000000000000|1";
	struct Case {
		const char *text;
		bool started;
		int installed;
		int carried;
		bool complete;
		// 32 less the parts taken once the quest has started, 0 before that.
		int visible;
		const char *saved; // what the quest then writes back
	};
	// 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits; clamped to the three parts taken it
	// must give 3. The text 2.9e40 counts as 2, because reading stops at the point.
	const Case cases[] = {
		{ "0|00000000000000000000000000000000|0", false, 0, 0, false, 0, "0|00000000000000000000000000000000|0" },
		{ "1|00000000000000000000000000000000|0", true, 0, 0, false, 32, "1|00000000000000000000000000000000|0" },
		{ "0|10000000000000000000000000000000|0", true, 0, 1, false, 31, "1|10000000000000000000000000000000|0" },
		{ "1|11111111111111111111111111111111|99", true, 32, 0, true, 0, "1|11111111111111111111111111111111|32" },
		{ "1|11100000000000000000000000000000|-4", true, 0, 3, false, 29, "1|11100000000000000000000000000000|0" },
		{ "1|11111110000000000000000000000000|5", true, 5, 2, false, 25, "1|11111110000000000000000000000000|5" },
		// The count never exceeds the mask, nor a field 1 other than exactly "1" starts the quest.
		{ "0|00000000000000000000000000000000|3", false, 0, 0, false, 0, "0|00000000000000000000000000000000|0" },
		{ "2|00000000000000000000000000000000|0", false, 0, 0, false, 0, "0|00000000000000000000000000000000|0" },
		{ "1|1x1?0000000000000000000000000000|1", true, 1, 1, false, 30, "1|10100000000000000000000000000000|1" },
		// Outside input: counts beyond 32 bits clamp instead of wrapping, also far beyond 64 bits.
		{ "1|11100000000000000000000000000000|4294967297", true, 3, 0, false, 29, "1|11100000000000000000000000000000|3" },
		{ "1|11111111111111111111111111111111|99999999999999999999999999", true, 32, 0, true, 0, "1|11111111111111111111111111111111|32" },
		{ "1|11100000000000000000000000000000|-99999999999999999999999999", true, 0, 3, false, 29, "1|11100000000000000000000000000000|0" },
		{ "1|11100000000000000000000000000000|2.9e40", true, 2, 1, false, 29, "1|11100000000000000000000000000000|2" },
		// Malformed as a whole: nothing changes.
		{ "1|1111111|3", true, 1, 1, false, 30, BASE },
		{ "1|11111111111111111111111111111111", true, 1, 1, false, 30, BASE },
		{ "1|11111111111111111111111111111111|3|", true, 1, 1, false, 30, BASE },
		{ "", true, 1, 1, false, 30, BASE },
		{ "1|111111111111111111111111111111111|3", true, 1, 1, false, 30, BASE },
	};
	add_quest();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		// Back to the same state before each row, so that a rejected text can be told from one
		// that resets the quest: after a rejection the base string is still there.
		quest->apply_save_string(BASE);
		ASSERT_EQ(u8(quest->get_save_string()), BASE);
		director->hints.clear();
		standin::begin_capture();
		quest->apply_save_string(String::utf8(c.text));
		const standin::Captured output = standin::end_capture();
		// Bad text must be handled without the engine printing an error, the oversized numbers
		// included.
		EXPECT_EQ(output.err, "");
		EXPECT_EQ(quest->is_started(), c.started);
		EXPECT_EQ(quest->get_installed(), c.installed);
		EXPECT_EQ(quest->get_carried(), c.carried);
		EXPECT_EQ(quest->is_complete(), c.complete);
		// Restoring a finished ship makes it ready to board but must not set off the departure.
		EXPECT_FALSE(quest->is_departing());
		EXPECT_EQ(quest->get_parts_visible(), c.visible);
		EXPECT_EQ(quest->get_stage(), ShipQuest::stage_for_installed(c.installed));
		EXPECT_EQ(u8(quest->get_save_string()), c.saved);
		if (c.complete) {
			EXPECT_FALSE(quest->scaffold->is_visible());
		}
		EXPECT_EQ(quest->tracker_layer->is_visible(), c.started);
		// A restore is silent, the completed ship included.
		EXPECT_TRUE(director->hints.empty());
	}

	quest->apply_save_string(all_taken(32));
	EXPECT_EQ(u8(quest->get_prompt()), "按 E 登船出发");
	for (int n = 1; n <= 6; n++) {
		EXPECT_TRUE(quest->stage_nodes[size_t(n)]->is_visible()) << "Stage" << n;
	}
	EXPECT_EQ(u8(quest->tracker_label->get_text()), "离岸 · 船已造好\n按 E 登船出发");
	EXPECT_FALSE(quest->is_part_taken(-1));
	EXPECT_FALSE(quest->is_part_taken(32));
	// Indexes just outside 0 to 31 are refused by both the query and the pick-up; no hint may come
	// of them.
	quest->collect_part(-1);
	quest->collect_part(32);
	EXPECT_TRUE(director->hints.empty());
}

TEST_F(ShipQuestTest, SaveFileRestoresTheTrackerThroughTheSaveSystem) {
	// The stream is a temporary and closes at the end of this statement, so the file is complete
	// before the save system can read it.
	std::ofstream(temp_dir() + "/user/savegame.cfg") << "[game]\n\nship_quest=\"1|11111110000000000000000000000000|5\"\n";
	SaveSystem *save = memnew(SaveSystem);
	save->set_name("SaveSystem");
	scene_root()->add_child(save);
	add_quest();
	// The restore needs frames to happen. Seven parts taken and five installed leave two to carry.
	tree_->step(2);
	EXPECT_EQ(quest->get_installed(), 5);
	EXPECT_EQ(quest->get_carried(), 2);
	EXPECT_TRUE(quest->tracker_layer->is_visible());
	EXPECT_EQ(u8(quest->tracker_label->get_text()), "离岸 · 已装 5 / 32\n已找 7 · 待安装 2\n下一段：龙骨与肋材 · 去木屋院子找\n回旧船坞按 E 安装");
	// A started quest sends no intro hint.
	tree_->step(420);
	EXPECT_TRUE(director->hints.empty());
	// Writing back must give the same string, so a load and a save lose nothing.
	ASSERT_TRUE(save->save_now());
	std::ifstream in(temp_dir() + "/user/savegame.cfg");
	const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	EXPECT_NE(text.find("ship_quest=\"1|11111110000000000000000000000000|5\""), std::string::npos);
}

// The section named follows the installed count, not the parts found: in the second row all 32 are
// found, but with 30 installed the text still names the last section.
TEST_F(ShipQuestTest, TrackerNamesTheNextSectionAndItsRegion) {
	struct Case {
		const char *save;
		const char *text;
	};
	const Case cases[] = {
		{ "1|00000000000000000000000000000000|0", "离岸 · 已装 0 / 32\n已找 0 · 待安装 0\n下一段：龙骨与肋材 · 去木屋院子找" },
		{ "1|11111111111111111111111111111111|30", "离岸 · 已装 30 / 32\n已找 32 · 待安装 2\n下一段：舵轮与船灯 · 去入海口的滩上找\n回旧船坞按 E 安装" },
		{ "1|11111111111111111111000000000000|20", "离岸 · 已装 20 / 32\n已找 20 · 待安装 0\n下一段：桅杆与横桁 · 去西岸河滩找" },
	};
	add_quest();
	for (const Case &c : cases) {
		quest->apply_save_string(String::utf8(c.save));
		EXPECT_EQ(u8(quest->tracker_label->get_text()), c.text) << c.save;
	}
	// The last row left nothing carried, so this use gives the hint instead of installing.
	quest->interact(Vector3());
	EXPECT_EQ(last_hint(), "还缺零件 · 下一段是「桅杆与横桁」");
}

TEST_F(ShipQuestTest, CatalogueStagesFollowTheInstalledCount) {
	// Each limit is checked from both sides. Stages complete at 7, 15, 20, 25, 28 and 32 parts, so
	// the sections take 7, 8, 5, 5, 3 and 4. A count beyond 32 stays at stage 6.
	const int thresholds[][2] = { { 0, 0 }, { 6, 0 }, { 7, 1 }, { 14, 1 }, { 15, 2 }, { 19, 2 }, { 20, 3 }, { 24, 3 }, { 25, 4 }, { 27, 4 }, { 28, 5 }, { 31, 5 }, { 32, 6 }, { 40, 6 } };
	for (const auto &t : thresholds) {
		EXPECT_EQ(ShipQuest::stage_for_installed(t[0]), t[1]) << t[0];
	}
	EXPECT_STREQ(ShipQuest::PARTS[31].name, "船灯");
	EXPECT_EQ(ShipQuest::PARTS[31].kind, 5);
	// Parts 29 and 31 both fall in the 28 to 31 range but differ in kind, so kind cannot be worked
	// out from the section.
	EXPECT_EQ(ShipQuest::PARTS[29].kind, 1);
}
