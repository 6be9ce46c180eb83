/*
 * Keeps the daily task list, counts activities against it, and turns the list and the farm into
 * save text and back. An activity goes through _on_activity to report_task, which counts it and
 * recomputes the summary before the panel is redrawn, since the panel and the closing message both
 * depend on all_done. check_day_change compares the sky's counter with current_day and has new_day
 * replace the list when they differ. Farm text waits until the plots exist, and the last known
 * text answers when they can't.
 */
#include "systems/game_director.h"

#include "interactables/farm_plot.h"
#include "kit/lookup.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/typed_array.hpp>

#include <algorithm>
#include <cstdint>
#include <random>

namespace godot {

namespace {

const char *const TASK_NAMES[GameDirector::TASK_TYPE_COUNT] = {
	"采浆果",
	"钓鱼",
	"足球进球",
	"打井水",
	"开木箱",
	"照看菜畦",
	"喂动物",
	"拾贝壳",
	"荡秋千",
	"拍一张照片",
	"搅一锅汤",
	"摸摸猫",
	"看见小鹿",
	"听见啄木鸟",
	"仰望极光",
	"躺一会儿吊床",
	"放一盏河灯",
	"放一次风筝",
	"烤一串棉花糖",
	"读一封湖畔来信",
	"对流星许愿",
	"喝一碗热汤",
	"听一首八音盒",
};

// A plot answers for its state only once it carries its serial hooks; until then the farm's last known
// serial stands for it.
bool plot_has_serial(Object *p_node) {
	// A null node fails the cast first, so has_method is not reached with it.
	return Object::cast_to<FarmPlot>(p_node) && p_node->has_method("get_plot_serial");
}

} // namespace

String GameDirector::task_name(int p_type) {
	if (p_type < 0 || p_type >= TASK_TYPE_COUNT) {
		return "?";
	}
	return String::utf8(TASK_NAMES[p_type]);
}

// Has to run after a change to tasks, because berry_target, berry_count and all_done are derived
// from it. Without a berries task the old berry numbers stay.
void GameDirector::_recompute_summary() {
	for (const DailyTask &task : tasks) {
		if (task.type == TASK_BERRIES) {
			berry_target = task.target;
			berry_count = task.count;
			break;
		}
	}
	// all_of is true for an empty list, so the extra test keeps a day without tasks from counting
	// as finished.
	all_done = !tasks.empty() && std::all_of(tasks.begin(), tasks.end(), [](const DailyTask &p_task) { return p_task.is_done(); });
}

// An activity that is not on today's list still releases the pinned hint, leaving it 3 seconds.
void GameDirector::_on_activity(int p_type) {
	if (intro_pinned) {
		intro_pinned = false;
		hint_timer = 3.0f;
	}
	report_task(p_type);
}

void GameDirector::report_task(int p_type) {
	if (all_done) {
		return;
	}
	// Finished entries are passed over, so a count stops at its target. If a restored list holds a
	// type twice, the first entry fills before the second.
	auto open = std::find_if(tasks.begin(), tasks.end(), [p_type](const DailyTask &p_task) { return p_task.type == p_type && !p_task.is_done(); });
	if (open == tasks.end()) {
		return;
	}
	open->count++;
	_recompute_summary();
	refresh_task_panel();
	// all_done was false on entry, so getting past this branch means this very event finished the
	// list; the message and shimmer then take the place of the chime.
	if (!all_done) {
		if (chime_player && chime_stream.is_valid()) {
			chime_player->play();
		}
		return;
	}
	show_message(String::utf8("第 ") + String::num_int64(current_day) + String::utf8(" 天 · 今日待办全部完成！\n\n回床上睡一觉，迎接新的一天"), 8.0f);
	if (shimmer_player && shimmer_stream.is_valid()) {
		shimmer_player->play();
	}
}

void GameDirector::new_day(int p_day) {
	current_day = p_day > 0 ? p_day : 1;
	tasks.clear();
	all_done = false;
	if (p_day <= 1) {
		tasks.push_back({ TASK_BERRIES, DAY_ONE_BERRY_TARGET, 0 });
	} else {
		// One generator per day, always drawn in the same order: the berry target, the 21 swaps of the
		// shuffle, then one more draw only when fishing is among the three picks.
		std::mt19937 rng(uint32_t(current_day) * DAY_SEED_MULTIPLIER);
		// The remainder is 0 to 2, which gives a target of 2 to 4 berries.
		const int32_t berries = int32_t(rng() % 3u) + 2;
		tasks.push_back({ TASK_BERRIES, berries, 0 });
		int32_t pool[TASK_TYPE_COUNT - 1];
		for (int i = 0; i < TASK_TYPE_COUNT - 1; i++) {
			// Holds types 1 to 22; leaving out 0 keeps berries from being drawn a second time.
			pool[i] = i + 1;
		}
		for (int i = TASK_TYPE_COUNT - 2; i >= 1; i--) {
			// j may equal i, which leaves that entry where it is; for i = 21 it ranges from 0 to
			// 21.
			const uint32_t j = rng() % uint32_t(i + 1);
			std::swap(pool[i], pool[j]);
		}
		for (int k = 0; k < MAX_DAILY_TASKS - 1; k++) {
			int32_t target = 1;
			if (pool[k] == TASK_FISHING) {
				target = int32_t(rng() & 1u) + 1;
			}
			tasks.push_back({ pool[k], target, 0 });
		}
	}
	_recompute_summary();
	refresh_task_panel();
}

SkyCycle *GameDirector::sibling_sky() const {
	static const NodePath path("SkyCycle");
	return find_sibling<SkyCycle>(this, path);
}

// Tests for a different day, not a later one, so a counter that moves back also replaces the list.
bool GameDirector::check_day_change(SkyCycle *p_sky) {
	if (!p_sky || p_sky->day_count == current_day) {
		return false;
	}
	const int day = p_sky->day_count;
	new_day(day);
	if (list_restored) {
		list_restored = false;
		return true;
	}
	show_message(String::utf8("第 ") + String::num_int64(day) + String::utf8(" 天 · 新的待办已发布"), 4.0f);
	return true;
}

// The day comes first, then type,count,target for each task: 2 of 6 berries on day 1 gives
// "1;0,2,6". The count precedes the target here, unlike the field order of DailyTask.
String GameDirector::get_daily_serial() const {
	String serial = String::num_int64(current_day);
	for (const DailyTask &task : tasks) {
		serial += ";" + String::num_int64(task.type) + "," + String::num_int64(task.count) + "," + String::num_int64(task.target);
	}
	return serial;
}

void GameDirector::apply_daily_serial(const String &p_serial) {
	if (p_serial.is_empty()) {
		return;
	}
	const PackedStringArray pieces = p_serial.split(";", false);
	if (pieces.is_empty()) {
		return;
	}
	// Collected apart from tasks, so text without one valid entry leaves the present list and day
	// untouched.
	std::vector<DailyTask> accepted;
	for (int64_t i = 1; i < pieces.size(); i++) {
		const PackedStringArray parts = pieces[i].split(",", false);
		if (parts.size() != 3) {
			continue;
		}
		// Checked as 64-bit numbers, so a huge or negative value never wraps into a valid one.
		const int64_t type = parts[0].to_int();
		const int64_t target = parts[2].to_int();
		if (type < 0 || type >= TASK_TYPE_COUNT || target <= 0 || target > INT32_MAX) {
			continue;
		}
		// The target is already known to be positive, which clamp needs for ordered bounds. A
		// count of 9 against a target of 6 becomes 6.
		const int64_t count = std::clamp<int64_t>(parts[1].to_int(), 0, target);
		accepted.push_back({ int32_t(type), int32_t(target), int32_t(count) });
	}
	if (accepted.empty()) {
		return;
	}
	const int64_t day = pieces[0].to_int();
	current_day = day > 0 && day <= INT32_MAX ? int(day) : 1;
	tasks = std::move(accepted);
	list_restored = true;
	_recompute_summary();
	// Uses the berry_count just recomputed. A restored day 1 with no berries picked keeps the hint
	// pinned.
	if (current_day > 1 || berry_count > 0) {
		intro_pinned = false;
		hint_timer = 10.0f;
	}
	refresh_task_panel();
}

String GameDirector::get_farm_serial() const {
	SceneTree *tree = get_tree();
	if (!farm_built || !tree) {
		return last_farm_serial;
	}
	PackedStringArray serials;
	TypedArray<Node> plots = tree->get_nodes_in_group("farm_plots");
	for (int64_t i = 0; i < plots.size(); i++) {
		Object *plot = plots[i];
		if (plot_has_serial(plot)) {
			serials.push_back(String(plot->call("get_plot_serial")));
		}
	}
	// Plots outside the tree are not found through the group, so the held references are asked
	// instead.
	if (serials.is_empty()) {
		for (const NodeRef<FarmPlot> &made : made_plots) {
			FarmPlot *plot = made.get();
			if (plot_has_serial(plot)) {
				serials.push_back(String(plot->call("get_plot_serial")));
			}
		}
	}
	const String serial = String(";").join(serials);
	if (serial.is_empty()) {
		return last_farm_serial;
	}
	last_farm_serial = serial;
	return serial;
}

void GameDirector::apply_farm_serial(const String &p_serial) {
	if (p_serial.is_empty()) {
		return;
	}
	// The restored farm is the last one known until the plots can be asked, so a save made before they
	// exist keeps it.
	last_farm_serial = p_serial;
	if (!farm_built) {
		pending_farm_serial = p_serial;
		return;
	}
	_apply_farm_serial_to_plots(p_serial);
}

void GameDirector::_apply_farm_serial_to_plots(const String &p_serial) {
	SceneTree *tree = get_tree();
	if (!tree) {
		return;
	}
	// Empty pieces are kept so later ones hold their place: in "a;;b" the third plot gets b.
	const PackedStringArray pieces = p_serial.split(";", true);
	TypedArray<Node> plots = tree->get_nodes_in_group("farm_plots");
	// The shorter side sets the limit: surplus pieces are dropped and surplus plots keep their
	// state.
	const int64_t n = std::min<int64_t>(pieces.size(), plots.size());
	for (int64_t i = 0; i < n; i++) {
		Object *plot = plots[i];
		if (plot_has_serial(plot) && plot->has_method("apply_plot_serial")) {
			plot->call("apply_plot_serial", pieces[i]);
		}
	}
}

} // namespace godot
