#include "entities/player/player.h"

#include "user_files.h"

#include <godot_cpp/classes/audio_server.hpp>
#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/display_server.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const char *const SETTINGS_PATH = "user://settings.cfg";
const char *const SETTINGS_SECTION = "settings";

// A number from the file, or p_current when the value is missing, not a number or not finite.
float read_volume(const Ref<ConfigFile> &p_config, float p_current) {
	const Variant value = p_config->get_value(SETTINGS_SECTION, "volume", p_current);
	if (value.get_type() != Variant::FLOAT && value.get_type() != Variant::INT) {
		return p_current;
	}
	const double number = double(value);
	return std::isfinite(number) ? float(std::min(std::max(number, 0.0), 1.0)) : p_current;
}

bool read_flag(const Ref<ConfigFile> &p_config, const char *p_key, bool p_current) {
	const Variant value = p_config->get_value(SETTINGS_SECTION, p_key, p_current);
	return value.get_type() == Variant::BOOL ? bool(value) : p_current;
}

} // namespace

// Bus 0 is muted at the bottom of the scale; above it the volume is 20·log10 of the level, -60 dB at 0.001.
void Player::set_master_volume(float p_volume) {
	volume = p_volume;
	AudioServer *audio = AudioServer::get_singleton();
	if (!audio) {
		return;
	}
	audio->set_bus_mute(0, volume <= 0.001f);
	audio->set_bus_volume_db(0, float(std::log(std::max(double(volume), 0.001)) * 8.685889));
}

void Player::load_settings() {
	Ref<ConfigFile> config;
	config.instantiate();
	if (load_config_or_set_aside(config, SETTINGS_PATH) != OK) {
		return;
	}
	volume = read_volume(config, volume);
	hud_hidden = read_flag(config, "hud_hidden", hud_hidden);
	fullscreen = read_flag(config, "fullscreen", fullscreen);
	set_master_volume(volume);
}

// The pause menu keeps its own sections in the same file, so only "settings" is replaced.
bool Player::save_settings() {
	Ref<ConfigFile> own;
	own.instantiate();
	const DisplayServer::WindowMode mode = DisplayServer::get_singleton()->window_get_mode();
	own->set_value(SETTINGS_SECTION, "volume", volume);
	own->set_value(SETTINGS_SECTION, "hud_hidden", hud_hidden);
	own->set_value(SETTINGS_SECTION, "fullscreen", mode == DisplayServer::WINDOW_MODE_FULLSCREEN || mode == DisplayServer::WINDOW_MODE_EXCLUSIVE_FULLSCREEN);
	return save_config_sections(own, SETTINGS_PATH) == OK;
}

} // namespace godot
