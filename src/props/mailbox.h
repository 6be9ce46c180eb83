#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class SkyCycle;

// The homestead's mailbox: one letter a day, read on a wooden sheet in the middle of the screen. The
// flag stands while a letter waits and tips once it is read; the read day is kept in the save game.
class Mailbox : public Interactable {
	GDCLASS(Mailbox, Interactable)

public:
	static constexpr int RUSTLE_FRAMES = 6615;
	static constexpr uint32_t RUSTLE_SEED = 70707u;
	static constexpr float WALK_AWAY_DISTANCE = 3.2f;

	Node3D *door = nullptr;
	Node3D *flag = nullptr;
	MeshInstance3D *envelope = nullptr;
	Node3D *snow_drifts = nullptr;
	AudioStreamPlayer3D *paper_voice = nullptr;
	Ref<AudioStreamWAV> paper_stream;
	ClipJob paper_job;
	CanvasLayer *letter_layer = nullptr;
	Control *letter_root = nullptr;
	Label *title_label = nullptr;
	Label *body_label = nullptr;
	Label *signature_label = nullptr;
	bool ui_open = false;
	bool read_today = false;
	int32_t letter_day = -1;
	int32_t read_day = -1;
	float door_open = 0.0f;
	float door_target = 0.0f;
	NodeRef<SkyCycle> sky;
	NodeRef<Node3D> player;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.4f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	bool get_ui_open() const { return ui_open; }
	bool get_read_today() const { return read_today; }
	int get_letter_day() const { return letter_day; }
	int get_read_day() const { return read_day; }
	void set_read_day(int p_day);

	// Which of the eight lines day p_day in weather p_weather reads (not used on day 100).
	static int letter_row(int64_t p_day, int64_t p_weather);
	// The letter's whole text for that day and weather.
	static String letter_text(int64_t p_day, int64_t p_weather);
	static ClipSamples synth_rustle();
	static Ref<AudioStreamWAV> make_rustle();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void build_overlay();
	void step(float p_delta);
	void open_letter();
	void close_letter();
	void rustle();
	void call_director(const char *p_method) const;
};

} // namespace godot
