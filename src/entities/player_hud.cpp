/*
 * Switches the HUD layers on and off, counts down the hint's hold time and plays interface sounds.
 * set_hud_visible reaches the layers of other systems by node name below the parent and skips
 * those it can't find; hiding also closes the album and help screens, and showing does not reopen
 * them.
 */
#include "entities/player.h"

#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/label3d.hpp>

namespace godot {

void Player::build_hud_labels() {}

void Player::build_hint_and_guide() {}

void Player::_hint_text(const String &) {}

void Player::_hint_visible(bool) {}

void Player::toggle_debug_overlay() {}

void Player::set_hud_visible(bool p_visible) {
	if (!p_visible) {
		if (is_album_open) {
			is_album_open = false;
			if (album_layer) {
				album_layer->set_visible(false);
			}
			// An open map or sleep still decides the mouse mode, so it is left alone then.
			if (!is_map_open && !is_sleeping) {
				_capture_mouse();
			}
		}
		if (is_help_open) {
			is_help_open = false;
			if (help_layer) {
				help_layer->set_visible(false);
			}
			if (!is_map_open && !is_sleeping && !is_album_open) {
				_capture_mouse();
			}
		}
	}
	if (hud_layer) {
		hud_layer->set_visible(p_visible);
	}
	if (!get_parent()) {
		return;
	}
	const char *const layers[] = { "GameDirector", "HUDClock" };
	for (const char *name : layers) {
		if (CanvasLayer *layer = Object::cast_to<CanvasLayer>(_parent_child(name))) {
			layer->set_visible(p_visible);
		}
	}
	if (Node *fishing = _parent_child("FishingSystem")) {
		if (CanvasLayer *fishing_ui = Object::cast_to<CanvasLayer>(fishing->get_node_or_null(NodePath("FishingUI")))) {
			fishing_ui->set_visible(p_visible);
		}
		if (!p_visible && fishing->has_method("close_book")) {
			fishing->call("close_book");
		}
	}
	if (Node *shells = _parent_child("Shells")) {
		if (CanvasLayer *shell_hud = Object::cast_to<CanvasLayer>(shells->get_node_or_null(NodePath("ShellHUD")))) {
			shell_hud->set_visible(p_visible);
		}
	}
}

void Player::hide_hud_for_cutscene() {
	set_hud_visible(false);
	// set_hud_visible does not touch the prompt, so it is hidden here.
	if (prompt_label) {
		prompt_label->set_visible(false);
	}
	_hint_visible(false);
}

void Player::show_toast(const String &, float) {}

void Player::_refresh_debug_overlay(float) {}

void Player::_update_toast(float) {}

void Player::_update_hint_hold(float p_delta) {
	if (hint_timer <= 0.0f) {
		return;
	}
	hint_timer -= p_delta;
	// Runs once when the time is used up: with 0.05 left and a step of 0.1 the timer goes to -0.05
	// and is set to 0, so the next call returns early.
	if (hint_timer <= 0.0f) {
		hint_timer = 0.0f;
		if (!interact_target) {
			_hint_visible(false);
		}
	}
}

void Player::play_ui_sound(int p_kind) {
	if (!ui_voice) {
		return;
	}
	// Kind 1 is the back sound and kind 2 the expand sound; other values get the press sound. One
	// player serves them all, so a new sound cuts off the last.
	Ref<AudioStream> stream = ui_press_sound;
	float volume_db = -10.0f;
	if (p_kind == 1) {
		stream = ui_back_sound;
		volume_db = -11.0f;
	} else if (p_kind == 2) {
		stream = ui_expand_sound.is_valid() ? ui_expand_sound : ui_press_sound;
	}
	if (stream.is_null()) {
		return;
	}
	ui_voice->set_stream(stream);
	ui_voice->set_volume_db(volume_db);
	ui_voice->play(0.0f);
}

} // namespace godot
