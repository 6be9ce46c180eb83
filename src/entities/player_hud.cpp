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
	if (hud_layer) {
		hud_layer->set_visible(p_visible);
	}
}

void Player::hide_hud_for_cutscene() {
	set_hud_visible(false);
	if (prompt_label) {
		prompt_label->set_visible(false);
	}
	_hint_visible(false);
}

void Player::show_toast(const String &, float) {}

void Player::_refresh_debug_overlay(float) {}

void Player::_update_toast(float) {}

void Player::_update_hint_hold(float) {}

void Player::play_ui_sound(int p_kind) {
	if (!ui_voice) {
		return;
	}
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
