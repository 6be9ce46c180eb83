/*
 * Builds the director's panels, labels, sound players and floating 3D marker, and keeps them
 * current. build_ui creates the screen nodes; show_message and flash_hint then set a text together
 * with the seconds it has left, and update_screen runs those timers down frame by frame. The
 * marker follows the first unfinished task in the list. Its last target is remembered by type and
 * path, so the scene is searched again only when that target no longer serves.
 */
#include "systems/game_director.h"

#include "interactables/berry_bush.h"
#include "interactables/chest.h"
#include "interactables/well.h"
#include "kit/clips.h"
#include "kit/font.h"
#include "kit/lookup.h"
#include "ui_styles.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/typed_array.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace godot {

namespace {

// How high the marker floats over each task's target, in metres.
constexpr float MARKER_HEIGHTS[GameDirector::TASK_TYPE_COUNT] = {
	2.0f, 1.6f, 1.5f, 2.6f, 1.9f, 1.7f, 1.9f, 1.1f, 1.9f, 2.2f, 1.0f, 1.1f,
	1.8f, 1.8f, 3.0f, 1.3f, 1.0f, 1.4f, 1.2f, 1.0f, 3.0f, 1.0f, 1.0f
};

// The fishing task points at open water, not at a node.
const Vector3 FISHING_SPOT(-6.0f, -0.55f, 26.0f);

// The target found by name for the task types that have one; nullptr for the others.
const char *target_name(int p_type) {
	// The numbers are task types, in the order of TASK_NAMES. Berries, fishing and types 3 to 7
	// have no entry: fishing uses a fixed spot and the others are looked up through groups.
	switch (p_type) {
		case 2:
			return "SoccerBall";
		case 8:
			return "Swing";
		case 9:
		case 20:
			return "Player";
		case 10:
			return "StewPot";
		case 11:
			return "CampCat";
		case 12:
			return "DeerModel";
		case 13:
			return "WoodpeckerBird";
		case 14:
			return "Aurora";
		case 15:
			return "Hammock";
		case 16:
			return "WishLanternDock";
		case 17:
			return "Kite";
		case 18:
			return "Campfire";
		case 19:
			return "Mailbox";
		case 21:
			return "StewBowl";
		case 22:
			return "MusicBox";
		default:
			return nullptr;
	}
}

// A player of the director's sound cues on the effects bus; without a stream it stays silent.
AudioStreamPlayer *add_cue_player(Node *p_parent, const char *p_name, const Ref<AudioStream> &p_stream, float p_volume_db) {
	// Once added, the player belongs to the parent and is freed with it, so the returned pointer
	// must not outlive the parent.
	AudioStreamPlayer *player = memnew(AudioStreamPlayer);
	player->set_name(p_name);
	player->set_stream(p_stream);
	player->set_volume_db(p_volume_db);
	player->set_bus("SFX");
	p_parent->add_child(player);
	return player;
}

// One of the screen's labels: its font when the game has one, colours and outline as theme overrides.
Label *add_screen_label(Node *p_parent, const char *p_name, const Ref<Font> &p_font, int p_size, const Color &p_colour, const Color &p_outline, int p_outline_size) {
	Label *label = memnew(Label);
	label->set_name(p_name);
	// Without an override the label falls back to the theme's font, so a missing game font still
	// leaves readable text.
	if (p_font.is_valid()) {
		label->add_theme_font_override("font", p_font);
	}
	label->add_theme_font_size_override("font_size", p_size);
	label->add_theme_color_override("font_color", p_colour);
	label->add_theme_color_override("font_outline_color", p_outline);
	label->add_theme_constant_override("outline_size", p_outline_size);
	p_parent->add_child(label);
	return label;
}

// A bush counts as bearing while its prompt is not empty. A null node or one of another class
// gives false.
bool bush_has_berries(const Node *p_node) {
	const BerryBush *bush = Object::cast_to<BerryBush>(p_node);
	return bush && !bush->get_prompt().is_empty();
}

// The node of the group closest to p_from that passes p_accept; ties keep the earlier one.
template <class Accept>
Node3D *nearest_in_group(SceneTree *p_tree, const char *p_group, const Vector3 &p_from, Accept p_accept) {
	// Stays null when the group is empty or no node passes, so callers have to check the result.
	Node3D *best = nullptr;
	float best_d2 = std::numeric_limits<float>::infinity();
	TypedArray<Node> nodes = p_tree->get_nodes_in_group(p_group);
	for (int64_t i = 0; i < nodes.size(); i++) {
		Node3D *node = Object::cast_to<Node3D>(nodes[i]);
		// The null test comes first, so p_accept can use its argument without checking it.
		if (!node || !p_accept(node)) {
			continue;
		}
		// Squared distances order the nodes just as true distances would, without a square root
		// for each.
		const float d2 = node->get_global_position().distance_squared_to(p_from);
		if (d2 < best_d2) {
			best_d2 = d2;
			best = node;
		}
	}
	return best;
}

} // namespace

void GameDirector::build_ui() {
	const Ref<Font> font = load_game_font();
	const Color text_colour(0.97f, 0.93f, 0.84f, 1.0f);
	const Color outline_colour(0.28f, 0.2f, 0.12f, 1.0f);

	PanelContainer *goal_panel = memnew(PanelContainer);
	goal_panel->set_name("GoalPanel");
	goal_panel->set_position(Vector2(12.0f, 10.0f));
	goal_panel->add_theme_stylebox_override("panel", make_wood_panel_style(12.0f, 14.0f, Color(1.0f, 1.0f, 1.0f, 0.97f)));
	add_child(goal_panel);
	goal_label = add_screen_label(goal_panel, "GoalLabel", font, 21, text_colour, outline_colour, 3);

	hint_panel = memnew(PanelContainer);
	hint_panel->set_name("HintPanel");
	hint_panel->set_anchors_preset(Control::PRESET_CENTER_BOTTOM);
	// Growing to both sides keeps the panel centred whatever the text's width, and growing towards
	// the top keeps its lower edge 16 pixels above the bottom of the screen when lines are added.
	hint_panel->set_h_grow_direction(Control::GROW_DIRECTION_BOTH);
	hint_panel->set_v_grow_direction(Control::GROW_DIRECTION_BEGIN);
	hint_panel->set_offset(SIDE_BOTTOM, -16.0f);
	hint_panel->add_theme_stylebox_override("panel", make_wood_panel_style(12.0f, 14.0f, Color(1.0f, 1.0f, 1.0f, 0.92f)));
	hint_panel->set_visible(true);
	add_child(hint_panel);
	hint_label = add_screen_label(hint_panel, "HintLabel", font, 17, text_colour, outline_colour, 2);
	hint_label->set_text(String::utf8("WASD 移动 · 空格 跳跃 · E 互动（开门/开窗/开箱/打水/采浆果）"));
	hint_label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);

	// A direct child added after both panels, so it is drawn over them. It fills the screen, and
	// the centred alignment puts the text in the middle.
	done_label = add_screen_label(this, "DoneLabel", font, 44, Color(1.0f, 0.92f, 0.55f, 1.0f), Color(0.1f, 0.06f, 0.02f, 1.0f), 14);
	done_label->set_text(String::utf8("今日待办全部完成！\n\n回床上睡一觉，迎接新的一天"));
	done_label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	done_label->set_vertical_alignment(VERTICAL_ALIGNMENT_CENTER);
	done_label->set_anchors_preset(Control::PRESET_FULL_RECT);
	done_label->set_visible(false);

	// The streams are kept in members as well as in the players because report_task checks them
	// before it plays a cue.
	shimmer_stream = load_optional_sound("res://assets/audio/goal_shimmer.mp3");
	shimmer_player = add_cue_player(this, "GoalShimmer", shimmer_stream, -6.0f);
	chime_stream = load_optional_sound("res://assets/audio/organic_chime.mp3");
	chime_player = add_cue_player(this, "PickChime", chime_stream, -8.0f);
	// Draws whatever list is already there; refreshes made before goal_label existed had no
	// effect.
	refresh_task_panel();
}

void GameDirector::refresh_task_panel() {
	if (goal_label) {
		goal_label->set_text(task_panel_text());
	}
}

// A new message replaces the one on show and restarts its time; there is no queue.
void GameDirector::show_message(const String &p_text, float p_seconds) {
	if (!done_label) {
		return;
	}
	done_label->set_text(p_text);
	// An earlier message may have faded to transparent, so full opacity has to be put back.
	done_label->set_modulate(Color(1.0f, 1.0f, 1.0f, 1.0f));
	done_label->set_visible(true);
	message_timer = p_seconds;
}

void GameDirector::flash_hint(const String &p_text, float p_seconds) {
	if (!hint_panel || !hint_label) {
		return;
	}
	hint_label->set_text(p_text);
	hint_panel->set_modulate(Color(1.0f, 1.0f, 1.0f, 1.0f));
	hint_panel->set_visible(true);
	// A pinned hint does not count down, so it must be released here or the new text would stay
	// past p_seconds.
	intro_pinned = false;
	hint_timer = p_seconds;
}

// The two timers run independently. A pinned hint is left out entirely and keeps both its time and
// its opacity.
void GameDirector::fade_hint_and_message(float p_delta) {
	// Opaque until the last two seconds, then a linear fade.
	if (hint_panel && !intro_pinned && hint_timer > 0.0f) {
		hint_timer -= p_delta;
		// Half the remaining seconds is the opacity: 3 seconds gives 1.5, held at 1, and 1 second
		// gives 0.5. An overshoot below zero is held at 0.
		hint_panel->set_modulate(Color(1.0f, 1.0f, 1.0f, Math::clamp(hint_timer * 0.5f, 0.0f, 1.0f)));
		if (hint_timer <= 0.0f) {
			hint_panel->set_visible(false);
		}
	}
	if (message_timer > 0.0f) {
		message_timer -= p_delta;
		if (done_label) {
			done_label->set_modulate(Color(1.0f, 1.0f, 1.0f, Math::clamp(message_timer * 0.5f, 0.0f, 1.0f)));
			if (message_timer <= 0.0f) {
				done_label->set_visible(false);
			}
		}
	}
}

// Builds the whole text anew from tasks and all_done, so it must be asked for after
// _recompute_summary.
String GameDirector::task_panel_text() const {
	String text = String::utf8("今日待办 · 第 ") + String::num_int64(current_day) + String::utf8(" 天");
	for (const DailyTask &task : tasks) {
		text += "\n  ";
		text += String::utf8(task.is_done() ? "✓ " : "· ");
		// The shown count is capped at the target, so a larger count still reads as 6/6.
		text += task_name(task.type) + " " + String::num_int64(std::min(task.count, task.target)) + "/" + String::num_int64(task.target);
	}
	if (all_done) {
		text += String::utf8("\n✨ 全部完成 · 睡一觉迎接明天");
	}
	return text;
}

// Only shows the find and releases the start-up hint; it counts no task. The chest task is counted
// through on_chest_opened.
void GameDirector::on_chest_looted() {
	if (intro_pinned) {
		intro_pinned = false;
		hint_timer = 3.0f;
	}
	show_message(String::utf8("从木箱里翻出一条野餐毯！\n\n· 已摆在木箱旁 ·"), 4.5f);
}

void GameDirector::update_screen(float p_delta, SkyCycle *p_sky) {
	SkyCycle *sky = p_sky;
	// The day count stays at 100 or more from then on, so raising day100_celebrated is what keeps
	// the message from starting again each frame.
	if (sky && sky->day_count >= 100 && day100_celebrated < 100) {
		day100_celebrated = 100;
		show_message(String::utf8("第一百天\n\n湖还在，屋子还在。\n谢谢你陪湖畔慢慢走到这里。"), 7.0f);
		fireworks_launched = 0;
		firework_timer = 1.5f;
	}
	// A negative timer means no show is running. The three turns come about 1.5, 4 and 6.5 seconds
	// after the message, and the last one sets the timer back to -1.
	if (firework_timer >= 0.0f) {
		firework_timer -= p_delta;
		if (firework_timer <= 0.0f && fireworks_launched <= 2) {
			Node *player = find_sibling<Node>(this, "Player");
			// p_sky may be null, so it is tested before its night factor is read.
			if (player && sky && sky->get_night_factor() > 0.5f) {
				player->call("launch_firework");
			}
			// Counts turns, not rockets: a turn that falls in daylight or finds no player is used
			// up as well.
			fireworks_launched++;
			firework_timer = fireworks_launched <= 2 ? 2.5f : -1.0f;
		}
	}
	// Advanced before the marker is updated, because its bobbing is computed from elapsed.
	elapsed += p_delta;
	update_goal_marker();
	fade_hint_and_message(p_delta);
}

// Returns null when the scene or a fitting node is absent, and the marker then stays hidden. Named
// targets are tried first; if such a node is missing, the search does not go on to the groups.
Node3D *GameDirector::find_task_target(int p_type) const {
	if (!current_scene_root(this)) {
		return nullptr;
	}
	if (const char *name = target_name(p_type)) {
		return find_in_current_scene<Node3D>(this, name);
	}
	SceneTree *tree = get_tree();
	Node3D *body = keep_neighbour(player, this, "Player", Lookup::CURRENT_SCENE);
	// Without a player, distances are measured from the world origin, so a target can still be
	// found.
	const Vector3 from = body ? body->get_global_position() : Vector3();
	const auto any = [](Node3D *) { return true; };
	switch (p_type) {
		case 0:
			// Bushes without berries are passed over, so the marker leads to one that can be
			// picked.
			return nearest_in_group(tree, "berry_bushes", from, [](Node3D *p_node) { return bush_has_berries(p_node); });
		case 3:
		case 4: {
			// The well and the chest are taken in group order: the first match wins, however far
			// away it is.
			TypedArray<Node> usables = tree->get_nodes_in_group("interactables");
			for (int64_t i = 0; i < usables.size(); i++) {
				Object *node = usables[i];
				if ((p_type == 3 && Object::cast_to<Well>(node)) || (p_type == 4 && Object::cast_to<Chest>(node))) {
					return Object::cast_to<Node3D>(node);
				}
			}
			return nullptr;
		}
		case 5:
			return nearest_in_group(tree, "farm_plots", from, any);
		case 6:
			return nearest_in_group(tree, "farm_animals", from, any);
		case 7:
			// Hidden shells are skipped; is_visible reads the shell's own flag, not that of its
			// parents.
			return nearest_in_group(tree, "beach_shells", from, [](Node3D *p_node) { return p_node->is_visible(); });
		default:
			return nullptr;
	}
}

// Called on each marker update, so it returns at once while the marker lives and creates a new one
// when the reference is empty.
void GameDirector::ensure_goal_marker() {
	Node *parent = get_parent();
	if (goal_marker.get() || !parent) {
		return;
	}
	if (!marker_font_asked) {
		marker_font_asked = true;
		marker_font = load_game_font();
	}
	const Ref<Font> &font = marker_font;
	if (font.is_null()) {
		return;
	}
	Label3D *marker = memnew(Label3D);
	marker->set_name("GoalMarker");
	marker->set_font(font);
	marker->set_font_size(110);
	marker->set_outline_size(26);
	marker->set_modulate(Color(1.0f, 0.9f, 0.55f, 0.95f));
	marker->set_outline_modulate(Color(0.12f, 0.07f, 0.02f, 0.92f));
	marker->set_billboard_mode(BaseMaterial3D::BILLBOARD_ENABLED);
	// Without the depth test the marker shows through walls and terrain, and unshaded it keeps its
	// brightness in the dark.
	marker->set_draw_flag(Label3D::FLAG_DISABLE_DEPTH_TEST, true);
	marker->set_draw_flag(Label3D::FLAG_SHADED, false);
	// Hidden until update_goal_marker has placed it, or it could appear at its parent's origin.
	marker->set_visible(false);
	parent->add_child(marker);
	goal_marker.set(marker);
}

void GameDirector::update_goal_marker() {
	ensure_goal_marker();
	Label3D *marker = goal_marker.get();
	if (!marker) {
		return;
	}
	// List order decides. new_day puts berries first, so the marker leads to them until they are
	// done.
	auto open = std::find_if(tasks.begin(), tasks.end(), [](const DailyTask &p_task) { return !p_task.is_done(); });
	if (open == tasks.end()) {
		// Forgetting type and path makes the next open task start with a fresh search and a new
		// text.
		marker_type = -1;
		marker_target_path = NodePath();
		marker->set_visible(false);
		return;
	}
	const int type = open->type;
	Vector3 target;
	if (type == TASK_FISHING) {
		// The text is set only when the marker switches to fishing, not on each frame.
		if (marker_type != TASK_FISHING) {
			marker->set_text(String::utf8("▼ ") + task_name(TASK_FISHING));
		}
		marker_type = TASK_FISHING;
		target = FISHING_SPOT;
	} else {
		Node *parent = get_parent();
		Node3D *node = nullptr;
		// The remembered path counts only for the same task type. Being a path and not a pointer,
		// it simply yields null once the node is gone.
		if (marker_type == type && !marker_target_path.is_empty() && parent) {
			node = Object::cast_to<Node3D>(parent->get_node_or_null(marker_target_path));
			// A remembered bush that has been picked bare is dropped, which sends the search below
			// to another one.
			if (node && type == TASK_BERRIES && !bush_has_berries(node)) {
				node = nullptr;
			}
		}
		if (!node) {
			node = find_task_target(type);
			marker_target_path = node ? node->get_path() : NodePath();
			marker->set_text(String::utf8("▼ ") + task_name(type));
			if (!node) {
				// The path is empty here, so the search runs again on the next update and finds a
				// target that appears later.
				marker_type = type;
				marker->set_visible(false);
				return;
			}
		}
		target = node->get_global_position();
		marker_type = type;
	}

	// The marker hides once the player is this close: 12 metres from the fishing spot, 5 from
	// other targets.
	const float near = type == TASK_FISHING ? 12.0f : 5.0f;
	Node3D *body = keep_neighbour(player, this, "Player", Lookup::CURRENT_SCENE);
	// Without a player there is no distance to test, and the marker stays visible.
	if (body && body->get_global_position().distance_to(target) < near) {
		marker->set_visible(false);
		return;
	}
	// The range test protects the table; a type outside it floats at the target's own height.
	const float height = type >= 0 && type < TASK_TYPE_COUNT ? MARKER_HEIGHTS[type] : 0.0f;
	// The sine adds up to 0.15 metres either way over roughly 2.9 seconds, so the berries marker
	// moves between 1.85 and 2.15 metres above its bush.
	marker->set_global_position(target + Vector3(0.0f, height + std::sin(2.2f * elapsed) * 0.15f, 0.0f));
	marker->set_visible(true);
}

} // namespace godot
