/*
 * Drives the pause menu inside a small copy of the main scene and checks pausing and resuming,
 * volume, graphics quality, window mode, the settings file and quitting. build() hangs the sky,
 * director, world environment, sun and save system under the scene root and adds the menu last;
 * the tests then work through pointers into that tree. A settings file has to be written before
 * build(), because the menu reads it as it enters. Esc is pressed through esc(), which also runs a
 * frame, while many button and slider checks follow directly with no frame in between.
 */
#include "test_support.h"

#include "entities/player/player.h"
#include "systems/game_director.h"
#include "systems/pause_menu.h"
#include "systems/save_system.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_server.hpp>
#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/directional_light3d.hpp>
#include <godot_cpp/classes/display_server.hpp>
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/classes/h_slider.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/classes/world_environment.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <filesystem>
#include <fstream>
#include <string>

using namespace godot;

namespace {

} // namespace

class PauseMenuTest : public GameTest {
protected:
	PauseMenu *menu = nullptr;
	GameDirector *director = nullptr;
	Ref<Environment> environment;
	DirectionalLight3D *sun = nullptr;

	// The audio server is a singleton that outlives a single test, so bus 0 goes back to 0 dB and
	// unmuted first; otherwise a volume set by an earlier test would still be there.
	void SetUp() override {
		GameTest::SetUp();
		AudioServer::get_singleton()->set_bus_volume_db(0, 0.0f);
		AudioServer::get_singleton()->set_bus_mute(0, false);
	}

	void TearDown() override {
		// Some tests end with the tree still paused, such as the one that quits from the menu. The
		// pause is lifted while the tree still exists, before the base class tears down.
		tree_->tree()->set_pause(false);
		GameTest::TearDown();
	}

	std::string user_path(const std::string &p_name) { return temp_dir() + "/user/" + p_name; }

	// The unnamed stream closes at the end of the statement, so the text is on disk before build()
	// runs. The user folder must already exist, as a stream does not create one.
	void write_settings(const std::string &p_text) { std::ofstream(user_path("settings.cfg"), std::ios::binary) << p_text; }

	// Returns the raw bytes, so a comparison also catches a reordered key or a lost blank line. A
	// file that cannot be opened reads as an empty string.
	std::string read_settings() {
		std::ifstream in(user_path("settings.cfg"), std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}

	// The menu's neighbours in the main scene, then the menu itself.
	void build(Node *p_player = nullptr) {
		add_idle<SkyCycle>("SkyCycle");
		director = memnew(GameDirector);
		director->set_name("GameDirector");
		scene_root()->add_child(director);
		WorldEnvironment *world = memnew(WorldEnvironment);
		world->set_name("WorldEnvironment");
		environment.instantiate();
		// The effects start switched on, so a later false shows that the menu turned them off.
		environment->set_ssr_enabled(true);
		environment->set_ssao_enabled(true);
		environment->set_glow_enabled(true);
		world->set_environment(environment);
		scene_root()->add_child(world);
		sun = memnew(DirectionalLight3D);
		sun->set_name("Sun");
		scene_root()->add_child(sun);
		if (p_player) {
			scene_root()->add_child(p_player);
		}
		SaveSystem *save = memnew(SaveSystem);
		save->set_name("SaveSystem");
		scene_root()->add_child(save);
		// The menu applies the loaded quality to the environment and the sun as it enters, with no
		// frame in between, so both must already be in the tree.
		menu = memnew(PauseMenu);
		menu->set_name("PauseMenu");
		scene_root()->add_child(menu);
	}

	void esc(bool p_down) {
		standin::input_key(KEY_ESCAPE, p_down);
		tree_->step(1);
	}
};

TEST_F(PauseMenuTest, EscOpensOnceAndTheGameResumesOnRelease) {
	build();
	// Closing has to bring back this captured mode; while the menu is open the pointer is visible.
	Input::get_singleton()->set_mouse_mode(Input::MOUSE_MODE_CAPTURED);
	tree_->step(1);
	EXPECT_EQ(menu->get_layer(), 100);
	EXPECT_FALSE(menu->menu_root->is_visible());

	esc(true);
	EXPECT_TRUE(bool(menu->call("get_is_open")));
	EXPECT_TRUE(menu->menu_root->is_visible());
	EXPECT_TRUE(tree_->tree()->is_paused());
	EXPECT_EQ(standin::mouse_mode(), int(Input::MOUSE_MODE_VISIBLE));
	// Holding the key or letting it go leaves the menu open; the rest of the game stands still.
	const float elapsed = director->elapsed;
	tree_->step(10);
	esc(false);
	tree_->step(10);
	EXPECT_TRUE(menu->get_is_open());
	EXPECT_FLOAT_EQ(director->elapsed, elapsed);

	// The next press hides the menu; the game resumes only once that press is released.
	esc(true);
	EXPECT_FALSE(menu->get_is_open());
	EXPECT_FALSE(menu->menu_root->is_visible());
	EXPECT_TRUE(menu->closing);
	EXPECT_TRUE(tree_->tree()->is_paused());
	// A toggle while the menu is closing is ignored: it must neither reopen the menu nor lift the
	// pause while Esc is still down.
	menu->toggle();
	EXPECT_FALSE(menu->get_is_open());
	tree_->step(5);
	EXPECT_TRUE(tree_->tree()->is_paused());
	esc(false);
	EXPECT_FALSE(tree_->tree()->is_paused());
	EXPECT_FALSE(menu->closing);
	EXPECT_EQ(standin::mouse_mode(), int(Input::MOUSE_MODE_CAPTURED));
	tree_->step(1);
	EXPECT_GT(director->elapsed, elapsed);

	// The resume button closes it too, and the game goes on at the next frame.
	menu->toggle();
	EXPECT_TRUE(menu->get_is_open());
	menu->resume_button->emit_signal("pressed");
	// The button leaves the pause in place for the moment; with no Esc held down, one frame is
	// enough to lift it.
	EXPECT_TRUE(tree_->tree()->is_paused());
	tree_->step(1);
	EXPECT_FALSE(tree_->tree()->is_paused());
}

TEST_F(PauseMenuTest, EscClosesTheOpenMapFirst) {
	build();
	// The player joins after the menu has entered the tree, so the menu has to find it later than
	// at its own start.
	Player *player = add_idle<Player>("Player");
	tree_->step(1);
	// Esc belongs to the open map: it goes to the map and the menu stays shut.
	player->is_map_open = true;
	esc(true);
	EXPECT_FALSE(menu->get_is_open());
	EXPECT_FALSE(tree_->tree()->is_paused());
	// The key is let go while the map still counts as open, so the next press is a fresh one and
	// not the tail of this one.
	esc(false);
	player->is_map_open = false;
	esc(true);
	EXPECT_TRUE(menu->get_is_open());
}

TEST_F(PauseMenuTest, SliderSetsTheMasterVolumeAndLiftsTheMute) {
	build();
	// Without a settings file the volume starts at 0.8, and 20 * log10(0.8) is about -1.94 dB.
	EXPECT_NEAR(AudioServer::get_singleton()->get_bus_volume_db(0), 20.0f * std::log10(0.8f), 1e-3f);
	EXPECT_EQ(u8(menu->volume_value_label->get_text()), "80%");
	EXPECT_DOUBLE_EQ(menu->volume_slider->get_step(), 0.05);
	struct Case {
		double value;
		float db;
		const char *label;
	};
	// A value of 0.5 gives 20 * log10(0.5) = -6.0206 dB. Zero would give minus infinity, so -80 dB
	// stands for silence. The 0.001 case snaps to 0 through the slider's 0.05 step; unsnapped, the
	// formula would give -60. A slider signals only a changed value, so each case must differ from
	// the one before it even after snapping.
	const Case cases[] = { { 0.5, -6.0206f, "50%" }, { 0.0, -80.0f, "0%" }, { 1.0, 0.0f, "100%" }, { 0.001, -80.0f, "0%" }, { 0.35, -9.1186f, "35%" } };
	for (const Case &c : cases) {
		// The player's volume keys may have muted the bus; the slider is the same master volume.
		AudioServer::get_singleton()->set_bus_mute(0, true);
		menu->volume_slider->set_value(c.value);
		EXPECT_NEAR(AudioServer::get_singleton()->get_bus_volume_db(0), c.db, 1e-3f) << c.value;
		EXPECT_FALSE(AudioServer::get_singleton()->is_bus_mute(0)) << c.value;
		EXPECT_EQ(u8(menu->volume_value_label->get_text()), c.label) << c.value;
	}
	EXPECT_TRUE(menu->settings_dirty);
}

TEST_F(PauseMenuTest, SettingsFromTheFileApplyAtStart) {
	// 1.7 lies above the range and is cut to 1.0, which is 0 dB. The low quality has to reach the
	// environment without a frame or a button press.
	write_settings("[audio]\n\nmaster_volume=1.7\n\n[video]\n\nquality_low=true\n");
	build();
	EXPECT_FLOAT_EQ(menu->master_volume, 1.0f);
	EXPECT_EQ(u8(menu->volume_value_label->get_text()), "100%");
	EXPECT_NEAR(AudioServer::get_singleton()->get_bus_volume_db(0), 0.0f, 1e-4f);
	EXPECT_FALSE(environment->is_ssr_enabled());
	EXPECT_EQ(u8(menu->quality_button->get_text()), "画质：低（流畅）");
	// Applying values from the file does not mark them as changed by the player.
	EXPECT_FALSE(menu->settings_dirty);
}

TEST_F(PauseMenuTest, QualityAndFullscreenButtons) {
	build();
	Viewport *viewport = menu->get_viewport();
	EXPECT_FLOAT_EQ(float(sun->get("directional_shadow_max_distance")), 150.0f);
	EXPECT_EQ(viewport->get_msaa_3d(), Viewport::MSAA_4X);
	menu->quality_button->emit_signal("pressed");
	EXPECT_FALSE(environment->is_ssr_enabled());
	EXPECT_FALSE(environment->is_ssao_enabled());
	EXPECT_FALSE(environment->is_glow_enabled());
	EXPECT_FLOAT_EQ(float(sun->get("directional_shadow_max_distance")), 60.0f);
	EXPECT_EQ(sun->get_shadow_mode(), DirectionalLight3D::SHADOW_PARALLEL_2_SPLITS);
	EXPECT_FLOAT_EQ(viewport->get_scaling_3d_scale(), 0.7f);
	EXPECT_EQ(viewport->get_msaa_3d(), Viewport::MSAA_DISABLED);
	EXPECT_EQ(u8(menu->quality_button->get_text()), "画质：低（流畅）");
	menu->call("on_quality_pressed");
	EXPECT_TRUE(environment->is_glow_enabled());
	EXPECT_EQ(sun->get_shadow_mode(), DirectionalLight3D::SHADOW_PARALLEL_4_SPLITS);
	EXPECT_EQ(u8(menu->quality_button->get_text()), "画质：高");

	// Windowed, fullscreen, maximized, fullscreen: never back to a window.
	EXPECT_EQ(u8(menu->fullscreen_button->get_text()), "全屏：关");
	const int modes[] = { DisplayServer::WINDOW_MODE_FULLSCREEN, DisplayServer::WINDOW_MODE_MAXIMIZED, DisplayServer::WINDOW_MODE_FULLSCREEN };
	const char *texts[] = { "全屏：开", "全屏：关", "全屏：开" };
	for (int i = 0; i < 3; i++) {
		menu->fullscreen_button->emit_signal("pressed");
		EXPECT_EQ(standin::window_mode(), modes[i]) << i;
		EXPECT_EQ(u8(menu->fullscreen_button->get_text()), texts[i]) << i;
	}
}

TEST_F(PauseMenuTest, SavesOnlyItsOwnSectionsAndOnlyWhenChanged) {
	const std::string player_section = "[settings]\n\nvolume=0.3\nhud_visible=false\n";
	// These keys sit in a section the menu does not own. Opening and closing without a change must
	// leave the file byte for byte as it was.
	write_settings(player_section);
	build();
	menu->toggle();
	menu->on_resume_pressed();
	tree_->step(2);
	EXPECT_EQ(read_settings(), player_section);

	menu->toggle();
	menu->volume_slider->set_value(0.45);
	menu->on_resume_pressed();
	tree_->step(1);
	EXPECT_FALSE(menu->settings_dirty);
	Ref<ConfigFile> file;
	file.instantiate();
	ASSERT_EQ(file->load("user://settings.cfg"), OK);
	EXPECT_DOUBLE_EQ(double(file->get_value("settings", "volume")), 0.3);
	// A lost key would return the default of true, so false proves that it survived the rewrite.
	EXPECT_FALSE(bool(file->get_value("settings", "hud_visible", true)));
	EXPECT_NEAR(double(file->get_value("audio", "master_volume")), 0.45, 1e-6);
	// The quality was not touched in this run, yet it is written along with the volume.
	EXPECT_EQ(file->get_value("video", "quality_low").get_type(), Variant::BOOL);
	EXPECT_FALSE(FileAccess::file_exists("user://settings.cfg.tmp"));
}

TEST_F(PauseMenuTest, AnUnreadableSettingsFileIsKeptAside) {
	// The section bracket never closes, so parsing fails and the volume falls back to 0.8.
	write_settings("[audio\nmaster_volume=");
	build();
	EXPECT_FLOAT_EQ(menu->master_volume, 0.8f);
	EXPECT_TRUE(std::filesystem::exists(user_path("settings.cfg.bad")));
	// The new save takes the original name and must parse again, while the file set aside keeps
	// the broken text unchanged.
	menu->on_volume_changed(0.2);
	menu->save_settings();
	Ref<ConfigFile> file;
	file.instantiate();
	EXPECT_EQ(file->load("user://settings.cfg"), OK);
	std::ifstream bad(user_path("settings.cfg.bad"));
	EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), std::istreambuf_iterator<char>()), "[audio\nmaster_volume=");
}

TEST_F(PauseMenuTest, QuitSavesTheGameAndExitsWhilePaused) {
	build();
	menu->volume_slider->set_value(0.6);
	menu->toggle();
	// No frame runs before the checks, so both files have to be written during the press itself,
	// pause or not. The slider moved from 0.8 to 0.6, which gives the settings something to save.
	menu->quit_button->emit_signal("pressed");
	EXPECT_TRUE(tree_->tree()->is_quit_requested());
	EXPECT_EQ(tree_->tree()->get_exit_code(), 0);
	EXPECT_TRUE(tree_->tree()->is_paused());
	EXPECT_TRUE(FileAccess::file_exists("user://savegame.cfg"));
	EXPECT_TRUE(FileAccess::file_exists("user://settings.cfg"));
}
