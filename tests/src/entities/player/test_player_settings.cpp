/*
 * Exercises how the player loads, applies and saves its settings, and the hotkeys that change
 * them. Tests write a settings file first and then add the player, because the values are read as
 * it is added; results are taken from the player's members, the window, the audio bus or the file
 * on disk. Removing the player saves the settings again unless the editor hint is on, so the file
 * has to be rewritten or deleted between players. The audio bus and the window belong to the
 * engine and outlive a single player, which lets a test compare them before and after one.
 */
#include "entities/player_fixture.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_server.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/display_server.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/input.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace godot;

class PlayerSettingsTest : public PlayerTest {
protected:
	std::string settings_file() { return temp_dir() + "/user/settings.cfg"; }
	// Replaces the whole file. The temporary stream closes at the end of the statement, so the
	// text is on disk before a player can read it.
	void write_settings(const std::string &p_text) {
		std::ofstream(settings_file()) << p_text;
	}
	// Returns the raw text, which is needed for files that ConfigFile cannot parse.
	std::string read_file(const std::string &p_path) {
		std::ifstream in(p_path);
		std::stringstream text;
		text << in.rdbuf();
		return text.str();
	}
	// Loads the file anew at each call, so it shows what was really written and not what the
	// player holds in memory.
	Ref<ConfigFile> saved() {
		Ref<ConfigFile> config;
		config.instantiate();
		EXPECT_EQ(config->load("user://settings.cfg"), OK);
		return config;
	}
	// The player leaves the tree, as at the end of a run.
	void remove_player() {
		scene_root()->remove_child(player);
		memdelete(player);
		// Cleared because the node has just been freed; add_player supplies the next one.
		player = nullptr;
	}
};

TEST_F(PlayerSettingsTest, VolumeIsClampedAndDamagedValuesKeepTheDefault) {
	struct Case {
		const char *text;
		float volume;
	};
	const Case cases[] = {
		{ "volume=1.7", 1.0f },
		{ "volume=-0.2", 0.0f },
		{ "volume=0.35", 0.35f },
		{ "volume=2", 1.0f },
		{ "volume=\"loud\"", 1.0f },
		{ "volume=true", 1.0f },
		{ "hud_hidden=true", 1.0f },
	};
	for (const Case &c : cases) {
		// Needed for each case, since removing the previous player has saved that player's values
		// over the file.
		write_settings(std::string("[settings]\n") + c.text + "\n");
		add_player(Vector3());
		EXPECT_FLOAT_EQ(player->volume, c.volume) << c.text;
		remove_player();
	}
	// The integer 1 is not accepted as a boolean, so hud_hidden keeps its default of false, while
	// the proper boolean next to it is read.
	write_settings("[settings]\nhud_hidden=1\nfullscreen=true\n");
	add_player(Vector3());
	EXPECT_FALSE(player->hud_hidden);
	EXPECT_TRUE(player->fullscreen);
}

TEST_F(PlayerSettingsTest, SavingReplacesOnlyItsOwnSectionAtomically) {
	// The audio and video sections stand for settings owned by others and must survive a save. The
	// old_key entry is in the player's own section, which is rewritten whole, so it must vanish.
	write_settings("[audio]\nmaster=0.4\nmusic=0.8\n\n[settings]\nvolume=0.5\nold_key=3\n\n[video]\nvsync=false\nquality=2\n");
	add_player(Vector3());
	EXPECT_FLOAT_EQ(player->volume, 0.5f);
	player->volume = 0.3f;
	player->hud_hidden = true;
	player->save_settings();

	Ref<ConfigFile> config = saved();
	EXPECT_DOUBLE_EQ(double(config->get_value("audio", "master")), 0.4);
	EXPECT_DOUBLE_EQ(double(config->get_value("audio", "music")), 0.8);
	EXPECT_EQ(bool(config->get_value("video", "vsync")), false);
	EXPECT_EQ(int(config->get_value("video", "quality")), 2);
	// The member is a float, and 0.3f widened to double is about 0.30000001, hence a tolerance
	// rather than an exact comparison.
	EXPECT_NEAR(double(config->get_value("settings", "volume")), 0.3, 1e-6);
	EXPECT_EQ(bool(config->get_value("settings", "hud_hidden")), true);
	EXPECT_EQ(bool(config->get_value("settings", "fullscreen")), false);
	EXPECT_FALSE(config->has_section_key("settings", "old_key"));
	// A finished save must leave no temporary file behind.
	EXPECT_FALSE(std::filesystem::exists(settings_file() + ".tmp"));

	// The window is asked, not the member.
	DisplayServer::get_singleton()->window_set_mode(DisplayServer::WINDOW_MODE_EXCLUSIVE_FULLSCREEN);
	// The player's fullscreen member has not been set here, so the true saved below can only come
	// from the window's mode.
	player->save_settings();
	EXPECT_EQ(bool(saved()->get_value("settings", "fullscreen")), true);
}

TEST_F(PlayerSettingsTest, AnUnreadableFileIsSetAsideNotOverwritten) {
	// The missing closing bracket after the section name makes the file unparsable, so even its
	// valid volume line is not used.
	const std::string damaged = "[settings\nvolume=0.2\n";
	write_settings(damaged);
	// With .bad already taken, the damaged file must go to .bad2, and the older copy must keep its
	// contents.
	std::ofstream(settings_file() + ".bad") << "older";
	add_player(Vector3());
	// Nothing was read; the defaults stand.
	EXPECT_FLOAT_EQ(player->volume, 1.0f);
	player->save_settings();
	EXPECT_EQ(read_file(settings_file() + ".bad"), "older");
	EXPECT_EQ(read_file(settings_file() + ".bad2"), damaged);
	EXPECT_DOUBLE_EQ(double(saved()->get_value("settings", "volume")), 1.0);
}

TEST_F(PlayerSettingsTest, LeavingTheTreeSavesButNotInTheEditor) {
	add_player(Vector3());
	player->volume = 0.6f;
	remove_player();
	EXPECT_NEAR(double(saved()->get_value("settings", "volume")), 0.6, 1e-6);

	// Deleted so that, if the file exists at the end, the second player must have written it.
	std::filesystem::remove(settings_file());
	standin::reset_input();
	// The hint stays on from before the player is added until after it is removed, covering both
	// entering and leaving the tree.
	standin::set_editor_hint(true);
	add_player(Vector3());
	// The editor builds the player whole but leaves the mouse alone.
	EXPECT_NE(player->hud_layer, nullptr);
	EXPECT_EQ(standin::mouse_mode(), int(Input::MOUSE_MODE_VISIBLE));
	remove_player();
	standin::set_editor_hint(false);
	EXPECT_FALSE(std::filesystem::exists(settings_file()));
}

TEST_F(PlayerSettingsTest, SavedHudAndWindowAreAppliedAfterAThirdOfASecond) {
	write_settings("[settings]\nhud_hidden=true\nfullscreen=true\n");
	add_player(Vector3());
	// At 60 steps a second, 20 steps are 0.333 s, when nothing has been applied yet; two more make
	// 0.367 s, when both settings have been.
	step(20);
	EXPECT_TRUE(player->hud_layer->is_visible());
	EXPECT_EQ(standin::window_mode(), int(DisplayServer::WINDOW_MODE_WINDOWED));
	step(2);
	EXPECT_FALSE(player->hud_layer->is_visible());
	EXPECT_EQ(standin::window_mode(), int(DisplayServer::WINDOW_MODE_FULLSCREEN));
}

TEST_F(PlayerSettingsTest, HotkeysActOnTheirRisingEdgeAndSave) {
	add_floor(0, 0, 0);
	add_player(Vector3());
	// Half a second, enough to get past the delayed applying of saved settings before the keys are
	// tested.
	step(30);
	// Holds the key for one step and leaves it up for another. Without the second step, two taps
	// of one key could look like a single long press.
	auto tap = [&](int64_t p_key) {
		press(p_key);
		step(1);
		press(p_key, false);
		step(1);
	};
	tap(KEY_H);
	EXPECT_TRUE(player->hud_hidden);
	EXPECT_FALSE(player->hud_layer->is_visible());
	EXPECT_EQ(bool(saved()->get_value("settings", "hud_hidden")), true);
	tap(KEY_H);
	EXPECT_TRUE(player->hud_layer->is_visible());

	tap(KEY_F11);
	EXPECT_TRUE(player->fullscreen);
	EXPECT_EQ(standin::window_mode(), int(DisplayServer::WINDOW_MODE_FULLSCREEN));
	EXPECT_EQ(bool(saved()->get_value("settings", "fullscreen")), true);
	// Exclusive fullscreen must also count as fullscreen, so the next F11 goes to a window.
	DisplayServer::get_singleton()->window_set_mode(DisplayServer::WINDOW_MODE_EXCLUSIVE_FULLSCREEN);
	tap(KEY_F11);
	EXPECT_FALSE(player->fullscreen);
	EXPECT_EQ(standin::window_mode(), int(DisplayServer::WINDOW_MODE_WINDOWED));

	// Minus and equals together are one step up; held, they do not repeat.
	tap(KEY_MINUS);
	EXPECT_NEAR(player->volume, 0.9f, 1e-6f);
	press(KEY_MINUS);
	press(KEY_EQUAL);
	step(10);
	press(KEY_MINUS, false);
	press(KEY_EQUAL, false);
	step(1);
	// From 0.9, ten steps with the keys held add 0.1 just once.
	EXPECT_NEAR(player->volume, 1.0f, 1e-6f);
	// The keypad plus raises the volume as well, and at the top it stays at 1.0.
	tap(KEY_KP_ADD);
	EXPECT_FLOAT_EQ(player->volume, 1.0f);
	EXPECT_NEAR(double(saved()->get_value("settings", "volume")), 1.0, 1e-6);

	// The distances follow each other in this order, and the third tap wraps round to 5.5, the
	// value expected again at the end.
	const double zooms[] = { 8.2, 3.2, 5.5 };
	for (double zoom : zooms) {
		tap(KEY_V);
		EXPECT_NEAR(player->camera_zoom, zoom, 1e-6);
	}

	// A key pressed while photo mode blocks it does not act later when the block ends and it is still held.
	player->photo_mode = true;
	press(KEY_V);
	// The press is noted even while it is blocked, so it is no longer a new edge when the block
	// ends.
	step(2);
	player->photo_mode = false;
	step(2);
	EXPECT_NEAR(player->camera_zoom, 5.5, 1e-6);
}

TEST_F(PlayerSettingsTest, WeatherKeyStepsTheSkyAndItsAmountsAtOnce) {
	SkyCycle *sky = add_idle<SkyCycle>("SkyCycle");
	add_floor(0, 0, 0);
	add_player(Vector3());
	step(2);
	struct Case {
		int weather;
		float cloud, rain, snow;
	};
	// Successive presses lead to weather 2, then 4, then back to 0.
	const Case cases[] = { { 2, 0.92f, 0.6f, 0.0f }, { 4, 0.95f, 0.0f, 1.0f }, { 0, 0.0f, 0.0f, 0.0f } };
	for (const Case &c : cases) {
		press(KEY_T);
		step(1);
		press(KEY_T, false);
		step(1);
		EXPECT_EQ(sky->weather, c.weather);
		EXPECT_FLOAT_EQ(sky->cloud, c.cloud);
		// Amount and target are both compared: if only the target had moved, the sky would still
		// be fading towards it.
		EXPECT_FLOAT_EQ(sky->cloud_target, c.cloud);
		EXPECT_FLOAT_EQ(sky->rain_amount, c.rain);
		EXPECT_FLOAT_EQ(sky->rain_target, c.rain);
		EXPECT_FLOAT_EQ(sky->snow_amount, c.snow);
		EXPECT_FLOAT_EQ(sky->snow_target, c.snow);
	}
}

TEST_F(PlayerSettingsTest, VolumeDrivesTheMasterBusAndZeroMutesIt) {
	AudioServer *audio = AudioServer::get_singleton();
	write_settings("[settings]\nvolume=0.0\n");
	add_player(Vector3());
	EXPECT_TRUE(audio->is_bus_mute(0));
	// The logarithm of zero has no finite value, so zero volume is given as -60 dB along with the
	// mute.
	EXPECT_NEAR(audio->get_bus_volume_db(0), -60.0f, 1e-3f);
	remove_player();

	write_settings("[settings]\nvolume=0.5\n");
	add_player(Vector3());
	EXPECT_FALSE(audio->is_bus_mute(0));
	// Half volume is 20 * log10(0.5), about -6.02 dB.
	EXPECT_NEAR(audio->get_bus_volume_db(0), 20.0f * std::log10(0.5f), 1e-4f);
	add_floor(0, 0, 0);
	step(2);
	// Five steps down reach the bottom and mute; one step up unmutes at -20 dB.
	for (int i = 0; i < 5; i++) {
		press(KEY_MINUS);
		step(1);
		press(KEY_MINUS, false);
		step(1);
	}
	// Repeated float steps of 0.1 from 0.5 may not land exactly on zero, yet the bus must be muted
	// all the same.
	EXPECT_NEAR(player->volume, 0.0f, 1e-6f);
	EXPECT_TRUE(audio->is_bus_mute(0));
	press(KEY_EQUAL);
	step(1);
	EXPECT_FALSE(audio->is_bus_mute(0));
	// One step up gives 0.1, and 20 * log10(0.1) is -20.
	EXPECT_NEAR(audio->get_bus_volume_db(0), -20.0f, 1e-3f);
	remove_player();

	// Without a settings file the bus is left as the engine has it.
	std::filesystem::remove(settings_file());
	// A level that no volume step here would produce, set before the player is added, so a change
	// made by loading defaults would show.
	audio->set_bus_volume_db(0, -3.0f);
	add_player(Vector3());
	EXPECT_FLOAT_EQ(audio->get_bus_volume_db(0), -3.0f);
}
