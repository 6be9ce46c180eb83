#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstdint>
#include <vector>

namespace godot {

class FarmPlot;
class Label;
class PanelContainer;
class SkyCycle;

// The day's to-do list and the one place every other object reports to: a few small activities each
// day, counted by events sent by name or through signals, renewed whenever the sky's day counter moves.
// Day 1 is a fixed list; every later day is a shuffle seeded by its number, so the same day always asks
// the same things. The list travels to the save game as a short text serial.
class GameDirector : public CanvasLayer {
	GDCLASS(GameDirector, CanvasLayer)

public:
	struct DailyTask {
		int32_t type = 0;
		int32_t target = 1;
		int32_t count = 0;

		bool is_done() const { return count >= target; }
	};

	static constexpr int TASK_TYPE_COUNT = 23;
	static constexpr int TASK_BERRIES = 0;
	static constexpr int TASK_FISHING = 1;
	static constexpr int DAY_ONE_BERRY_TARGET = 6;
	// The longest list a day has: the berries and three picks of every day after the first.
	static constexpr int MAX_DAILY_TASKS = 4;
	static constexpr int FARM_PLOT_COUNT = 4;
	// Golden-ratio multiplier that spreads consecutive day numbers over the generator's seed space.
	static constexpr uint32_t DAY_SEED_MULTIPLIER = 0x9E3779B1u;

	int current_day = 1;
	std::vector<DailyTask> tasks;
	bool all_done = false;
	// A restored list is issued silently at the next day change.
	bool list_restored = false;
	// The first berries task, which the save game keeps as "director_count".
	int berry_target = DAY_ONE_BERRY_TARGET;
	int berry_count = 0;
	bool berries_wired = false;
	bool signals_wired = false;
	bool farm_built = false;
	// A farm serial restored before the plots exist waits here.
	String pending_farm_serial;
	// Gathered by the const serial getter, hence mutable.
	mutable String last_farm_serial;
	// The plots made here, in the order made. When the scene is torn down they leave the tree before the
	// save system saves, and still answer for their state.
	std::vector<NodeRef<FarmPlot>> made_plots;
	float hint_timer = 0.0f;
	// The start-up controls hint of a fresh game stays until the first activity or hint.
	bool intro_pinned = false;
	float message_timer = 0.0f;
	Label *goal_label = nullptr;
	Label *hint_label = nullptr;
	PanelContainer *hint_panel = nullptr;
	Label *done_label = nullptr;
	// Lives in the 3D scene beside the director, so it is held by reference.
	NodeRef<Label3D> goal_marker;
	// The marker's font, asked for once: without it there is no marker, and a missing file is not looked
	// for again every frame.
	Ref<Font> marker_font;
	bool marker_font_asked = false;
	NodePath marker_target_path;
	// Looked for in the current scene until found, then held while it lives; read by const lookups, hence
	// mutable.
	mutable NodeRef<Node3D> player;
	int marker_type = -1;
	float elapsed = 0.0f;
	AudioStreamPlayer *shimmer_player = nullptr;
	Ref<AudioStream> shimmer_stream;
	AudioStreamPlayer *chime_player = nullptr;
	Ref<AudioStream> chime_stream;
	int day100_celebrated = 0;
	float firework_timer = -1.0f;
	int fireworks_launched = 0;

private:
	void _recompute_summary();
	void _on_activity(int p_type);
	void _apply_farm_serial_to_plots(const String &p_serial);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// --- The list.
	static String task_name(int p_type);
	void report_task(int p_type);
	void new_day(int p_day);
	// A new day on p_sky (the sky beside the director) starts the new list; true when it did, as its
	// work may change the scene.
	bool check_day_change(SkyCycle *p_sky);
	// The sky beside the director, asked for every frame by a path built once.
	SkyCycle *sibling_sky() const;
	String get_daily_serial() const;
	void apply_daily_serial(const String &p_serial);
	String get_farm_serial() const;
	void apply_farm_serial(const String &p_serial);

	int get_count() const { return berry_count; }
	int get_target() const { return berry_target; }
	bool is_done() const { return all_done; }
	int get_current_day() const { return current_day; }
	int get_day100_celebrated() const { return day100_celebrated; }

	// --- Activity events, sent by name or through the signals the director connects.
	void on_berry_picked() { _on_activity(0); }
	void on_fish_caught() { _on_activity(1); }
	void on_goal_scored() { _on_activity(2); }
	void on_water_drawn() { _on_activity(3); }
	void on_chest_opened() { _on_activity(4); }
	void on_plot_harvested() { _on_activity(5); }
	void on_animal_fed() { _on_activity(6); }
	void on_shell_collected() { _on_activity(7); }
	void on_swing_ridden() { _on_activity(8); }
	void on_photo_taken() { _on_activity(9); }
	void on_stew_stirred() { _on_activity(10); }
	void on_cat_petted() { _on_activity(11); }
	void on_deer_seen() { _on_activity(12); }
	void on_woodpecker_heard() { _on_activity(13); }
	void on_aurora_seen() { _on_activity(14); }
	void on_hammock_lay() { _on_activity(15); }
	void on_wish_lantern() { _on_activity(16); }
	void on_kite_launched() { _on_activity(17); }
	void on_marshmallow_roasted() { _on_activity(18); }
	void on_letter_read() { _on_activity(19); }
	void on_star_wish() { _on_activity(20); }
	void on_soup_drunk() { _on_activity(21); }
	void on_music_box_played() { _on_activity(22); }
	void on_chest_looted();

	// --- Wiring, retried every frame until each step has succeeded once.
	void connect_berry_bushes();
	void connect_task_signals();
	void build_farm_sign();

	// --- The screen: built once at READY, then one update per frame.
	void build_ui();
	String task_panel_text() const;
	void refresh_task_panel();
	void show_message(const String &p_text, float p_seconds);
	void flash_hint(const String &p_text, float p_seconds);
	void update_screen(float p_delta, SkyCycle *p_sky);
	void fade_hint_and_message(float p_delta);
	Node3D *find_task_target(int p_type) const;
	void ensure_goal_marker();
	void update_goal_marker();
};

} // namespace godot
