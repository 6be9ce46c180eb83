/*
 * Connects game events to the director's handlers and plants the farm corner beside the homestead.
 * After READY, each process frame retries three steps until its flag latches: berry bushes, then
 * the farm plots with their sign, then the remaining task signals. The order matters because
 * signals_wired also requires farm_built. Retrying lets sources enter the scene later than the
 * director, and connect_once keeps repeated passes from connecting a handler twice. The same frame
 * then checks for a day change and updates the screen.
 */
#include "systems/game_director.h"

#include "interactables/chest.h"
#include "interactables/farm_plot.h"
#include "interactables/well.h"
#include "kit/editor.h"
#include "kit/font.h"
#include "kit/lookup.h"
#include "kit/mesh.h"

#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/typed_array.hpp>

namespace godot {

namespace {

// A source is connected once; one that does not emit the signal (yet) is left for a later frame.
void connect_once(Object *p_source, const char *p_signal, GameDirector *p_director, const char *p_handler) {
	// The null test lets callers pass a failed lookup or cast straight in, so they need no check
	// of their own.
	if (!p_source || !p_source->has_signal(p_signal)) {
		return;
	}
	// The handler is looked up by name when the signal fires, so the string must match a name
	// registered in _bind_methods.
	const Callable handler(p_director, p_handler);
	if (!p_source->is_connected(p_signal, handler)) {
		p_source->connect(p_signal, handler);
	}
}

} // namespace

// The on_* names registered here are the strings that connect_once builds its Callables from.
// Renaming a handler means changing both places, since the compiler checks only the method
// pointer, not the string.
void GameDirector::_bind_methods() {
	ClassDB::bind_method(D_METHOD("on_berry_picked"), &GameDirector::on_berry_picked);
	ClassDB::bind_method(D_METHOD("on_fish_caught"), &GameDirector::on_fish_caught);
	ClassDB::bind_method(D_METHOD("on_goal_scored"), &GameDirector::on_goal_scored);
	ClassDB::bind_method(D_METHOD("on_water_drawn"), &GameDirector::on_water_drawn);
	ClassDB::bind_method(D_METHOD("on_chest_opened"), &GameDirector::on_chest_opened);
	ClassDB::bind_method(D_METHOD("on_chest_looted"), &GameDirector::on_chest_looted);
	ClassDB::bind_method(D_METHOD("on_plot_harvested"), &GameDirector::on_plot_harvested);
	ClassDB::bind_method(D_METHOD("on_animal_fed"), &GameDirector::on_animal_fed);
	ClassDB::bind_method(D_METHOD("on_shell_collected"), &GameDirector::on_shell_collected);
	ClassDB::bind_method(D_METHOD("on_swing_ridden"), &GameDirector::on_swing_ridden);
	ClassDB::bind_method(D_METHOD("on_photo_taken"), &GameDirector::on_photo_taken);
	ClassDB::bind_method(D_METHOD("on_stew_stirred"), &GameDirector::on_stew_stirred);
	ClassDB::bind_method(D_METHOD("on_cat_petted"), &GameDirector::on_cat_petted);
	ClassDB::bind_method(D_METHOD("on_deer_seen"), &GameDirector::on_deer_seen);
	ClassDB::bind_method(D_METHOD("on_woodpecker_heard"), &GameDirector::on_woodpecker_heard);
	ClassDB::bind_method(D_METHOD("on_aurora_seen"), &GameDirector::on_aurora_seen);
	ClassDB::bind_method(D_METHOD("on_hammock_lay"), &GameDirector::on_hammock_lay);
	ClassDB::bind_method(D_METHOD("on_wish_lantern"), &GameDirector::on_wish_lantern);
	ClassDB::bind_method(D_METHOD("on_kite_launched"), &GameDirector::on_kite_launched);
	ClassDB::bind_method(D_METHOD("on_marshmallow_roasted"), &GameDirector::on_marshmallow_roasted);
	ClassDB::bind_method(D_METHOD("on_letter_read"), &GameDirector::on_letter_read);
	ClassDB::bind_method(D_METHOD("on_star_wish"), &GameDirector::on_star_wish);
	ClassDB::bind_method(D_METHOD("on_soup_drunk"), &GameDirector::on_soup_drunk);
	ClassDB::bind_method(D_METHOD("on_music_box_played"), &GameDirector::on_music_box_played);
	ClassDB::bind_method(D_METHOD("get_count"), &GameDirector::get_count);
	ClassDB::bind_method(D_METHOD("get_target"), &GameDirector::get_target);
	ClassDB::bind_method(D_METHOD("is_done"), &GameDirector::is_done);
	ClassDB::bind_method(D_METHOD("get_current_day"), &GameDirector::get_current_day);
	ClassDB::bind_method(D_METHOD("get_day100_celebrated"), &GameDirector::get_day100_celebrated);
	ClassDB::bind_method(D_METHOD("flash_hint", "text", "seconds"), &GameDirector::flash_hint);
	ClassDB::bind_method(D_METHOD("get_daily_serial"), &GameDirector::get_daily_serial);
	ClassDB::bind_method(D_METHOD("apply_daily_serial", "p_serial"), &GameDirector::apply_daily_serial);
	ClassDB::bind_method(D_METHOD("get_farm_serial"), &GameDirector::get_farm_serial);
	ClassDB::bind_method(D_METHOD("apply_farm_serial", "p_serial"), &GameDirector::apply_farm_serial);
}

// READY does the one-time setup, PROCESS retries the wiring and then runs the day and the screen,
// and EXIT_TREE lets go of the audio. In the editor READY returns before set_process, so a scene
// being edited gets no interface and no task list.
void GameDirector::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build_ui();
			// A list installed by the save game before this READY stays.
			if (tasks.empty()) {
				new_day(1);
			}
			hint_timer = 10.0f;
			// Evaluated after the task list is settled. The intro is pinned only for a fresh
			// start: day 1 with 0 berries pins it, while day 3, or day 1 with 2 berries already
			// picked, does not.
			intro_pinned = current_day <= 1 && berry_count == 0;
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			if (!berries_wired) {
				connect_berry_bushes();
			}
			// Runs before the task signals so that plots created in this frame can already be
			// found by the pass below.
			if (!farm_built) {
				build_farm_sign();
			}
			if (!signals_wired) {
				connect_task_signals();
			}
			// One lookup serves both while the day stays; a new day's work may change the scene, so the
			// sky is then looked for again.
			SkyCycle *sky = sibling_sky();
			if (check_day_change(sky)) {
				sky = sibling_sky();
			}
			update_screen(float(get_process_delta_time()), sky);
		} break;
		case NOTIFICATION_EXIT_TREE: {
			if (in_editor()) {
				return;
			}
			// Either player may still be null if the interface was not built. A player holds its
			// own reference to its stream, so that one is cleared as well as the director's two
			// below; otherwise the sound would stay referenced.
			for (AudioStreamPlayer *player : { shimmer_player, chime_player }) {
				if (player) {
					player->stop();
					player->set_stream(Ref<AudioStream>());
				}
			}
			shimmer_stream.unref();
			chime_stream.unref();
		} break;
		default:
			break;
	}
}

// Wires the bushes that are in the group at the first moment it is not empty, then latches
// berries_wired. An empty group leaves the flag false, so the next frame tries again.
void GameDirector::connect_berry_bushes() {
	SceneTree *tree = get_tree();
	if (!tree) {
		return;
	}
	TypedArray<Node> bushes = tree->get_nodes_in_group("berry_bushes");
	if (bushes.is_empty()) {
		return;
	}
	for (int64_t i = 0; i < bushes.size(); i++) {
		connect_once(bushes[i], "berry_picked", this, "on_berry_picked");
	}
	berries_wired = true;
}

// Makes a full pass over the task sources and may run on many frames. Whatever is present gets
// connected at once, and sources connected by an earlier pass are skipped by connect_once.
void GameDirector::connect_task_signals() {
	// There can be no current scene while scenes are being switched; the flag stays false and a
	// later frame retries.
	if (!current_scene_root(this)) {
		return;
	}
	Node *fishing = find_in_current_scene<Node>(this, "FishingSystem");
	Node *ball = find_in_current_scene<Node>(this, "SoccerBall");
	connect_once(fishing, "fish_caught", this, "on_fish_caught");
	connect_once(ball, "goal_scored", this, "on_goal_scored");

	SceneTree *tree = get_tree();
	bool well_found = false;
	bool chest_found = false;
	TypedArray<Node> usables = tree->get_nodes_in_group("interactables");
	for (int64_t i = 0; i < usables.size(); i++) {
		Object *node = usables[i];
		// The group mixes several kinds of object, so the class decides which signals apply.
		// Members that are neither a well nor a chest are passed over.
		if (Object::cast_to<Well>(node)) {
			connect_once(node, "water_drawn", this, "on_water_drawn");
			well_found = true;
		} else if (Object::cast_to<Chest>(node)) {
			connect_once(node, "chest_opened", this, "on_chest_opened");
			connect_once(node, "chest_looted", this, "on_chest_looted");
			chest_found = true;
		}
	}
	TypedArray<Node> plots = tree->get_nodes_in_group("farm_plots");
	for (int64_t i = 0; i < plots.size(); i++) {
		// A plot reports through two signals, and its berry_picked shares the handler used by the
		// wild bushes.
		connect_once(plots[i], "berry_picked", this, "on_berry_picked");
		connect_once(plots[i], "crop_harvested", this, "on_plot_harvested");
	}
	TypedArray<Node> animals = tree->get_nodes_in_group("farm_animals");
	for (int64_t i = 0; i < animals.size(); i++) {
		connect_once(animals[i], "animal_fed", this, "on_animal_fed");
	}
	// Wiring ends only when each kind of source has turned up at least once; one well, one chest
	// and one animal are enough. Plots are covered by farm_built instead of a count. Until then
	// the whole pass repeats each frame.
	signals_wired = fishing && ball && well_found && chest_found && !animals.is_empty() && farm_built;
}

// Uses the first berry bush whose parent is named "Homestead" as the anchor, and places four plots
// and a sign relative to it. Without a tree, a parent or such a bush it returns with farm_built
// still false, so it is retried.
void GameDirector::build_farm_sign() {
	Node *parent = get_parent();
	SceneTree *tree = get_tree();
	if (!tree || !parent) {
		return;
	}
	Node3D *bush = nullptr;
	TypedArray<Node> bushes = tree->get_nodes_in_group("berry_bushes");
	for (int64_t i = 0; i < bushes.size() && !bush; i++) {
		Node3D *candidate = Object::cast_to<Node3D>(bushes[i]);
		if (candidate && candidate->get_parent() && candidate->get_parent()->get_name() == StringName("Homestead")) {
			bush = candidate;
		}
	}
	if (!bush) {
		return;
	}
	const Vector3 b = bush->get_global_position();
	// Two columns 1.4 apart and two rows 1.2 apart. With the bush at (10, 0, 5) the plots stand at
	// x 16.4 and 17.8, z 5 and 6.2. FARM_PLOT_COUNT must agree with this list: a larger value
	// would fill up with zero offsets and put plots on the bush itself.
	const Vector3 offsets[FARM_PLOT_COUNT] = { Vector3(6.4f, 0.0f, 0.0f), Vector3(7.8f, 0.0f, 0.0f), Vector3(6.4f, 0.0f, 1.2f), Vector3(7.8f, 0.0f, 1.2f) };
	for (const Vector3 &offset : offsets) {
		FarmPlot *plot = memnew(FarmPlot);
		plot->set_name("FarmPlot");
		// The position is set before add_child so that the plot is already in place when it enters
		// the tree. It is the bush's global position used as a local one, which relies on the
		// parent having no transform of its own.
		plot->set_position(b + offset);
		parent->add_child(plot);
		made_plots.emplace_back(plot);
	}

	const Ref<Shader> toon = load_toon_shader();
	Node3D *sign = memnew(Node3D);
	sign->set_name("FarmSign");
	// Midway between the two rows (z 0.6) and 0.9 short of the first column. The quarter turn
	// below points the sign's front, local +Z, along +X towards the plots.
	sign->set_position(b + Vector3(5.5f, 0.0f, 0.6f));
	sign->set_rotation(Vector3(0.0f, float(Math_PI) * 0.5f, 0.0f));
	parent->add_child(sign);
	add_toon_box(sign, toon, Vector3(0.09f, 0.95f, 0.09f), Vector3(0.0f, 0.47f, 0.0f), Color(0.42f, 0.31f, 0.19f, 1.0f));
	add_toon_box(sign, toon, Vector3(0.78f, 0.36f, 0.06f), Vector3(0.0f, 1.02f, 0.0f), Color(0.58f, 0.43f, 0.27f, 1.0f));
	Label3D *label = memnew(Label3D);
	label->set_text(String::utf8("菜园"));
	label->set_pixel_size(0.0042f);
	label->set_font_size(48);
	label->set_outline_size(10);
	label->set_modulate(Color(0.32f, 0.22f, 0.1f, 1.0f));
	// The board's front face lies at z 0.03, half of its 0.06 depth, so 0.045 keeps the text just
	// in front of it and avoids flicker between the two surfaces. A 48-pixel font at 0.0042 per
	// pixel is about 0.2 high, which fits the 0.36 board.
	label->set_position(Vector3(0.0f, 1.02f, 0.045f));
	const Ref<Font> font = load_game_font();
	if (font.is_valid()) {
		label->set_font(font);
	}
	sign->add_child(label);

	farm_built = true;
	// A farm state that arrived before the plots existed waits in this string. It is applied once
	// they stand, then cleared.
	if (!pending_farm_serial.is_empty()) {
		_apply_farm_serial_to_plots(pending_farm_serial);
		pending_farm_serial = String();
	}
}

} // namespace godot
