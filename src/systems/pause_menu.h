#pragma once

#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/audio_stream_player.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

class Button;
class Control;
class HSlider;
class Label;

// The Esc menu: pauses the whole tree while open and offers resume, the master volume, a two-step
// graphics quality, fullscreen and save-and-quit. It owns the sections "audio" and "video" of the
// settings file, which it applies at start-up before the menu is ever opened. It runs while the tree is
// paused.
class PauseMenu : public CanvasLayer {
	GDCLASS(PauseMenu, CanvasLayer)

public:
	static constexpr const char *SETTINGS_PATH = "user://settings.cfg";
	static constexpr int LAYER = 100;

	bool ui_built = false;
	bool is_open = false;
	// Hidden but still paused: the game resumes on the first frame without Esc held, so the press that
	// closed the menu does not reach the game.
	bool closing = false;
	bool esc_held = false;
	int saved_mouse_mode = 0;
	float master_volume = 0.8f;
	bool quality_low = false;
	bool settings_dirty = false;
	Control *menu_root = nullptr;
	Button *resume_button = nullptr;
	Button *quality_button = nullptr;
	Button *fullscreen_button = nullptr;
	Button *quit_button = nullptr;
	HSlider *volume_slider = nullptr;
	Label *volume_value_label = nullptr;
	AudioStreamPlayer *click_player = nullptr;
	AudioStreamPlayer *back_player = nullptr;
	Ref<AudioStream> click_stream;
	Ref<AudioStream> back_stream;

private:
	void _process_escape();
	void _play(AudioStreamPlayer *p_player, const Ref<AudioStream> &p_stream);
	void _refresh_fullscreen_text();
	void _refresh_volume_text();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	void toggle();
	bool get_is_open() const { return is_open; }
	void on_resume_pressed();
	void on_volume_changed(double p_value);
	void on_quality_pressed();
	void on_fullscreen_pressed();
	void on_quit_pressed();

	void build_ui();
	void load_settings();
	// True when the file was written whole.
	bool save_settings();
	void apply_quality();
	void apply_master_volume();
	static void style_menu_button(Button *p_button, int p_kind);
	void close_menu();
	void finish_close();
};

} // namespace godot
