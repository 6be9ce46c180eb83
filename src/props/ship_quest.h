#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/curve3d.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/string.hpp>

#include <array>
#include <cstdint>

namespace godot {

class ShipPart;
class TerrainBuilder;

// The main quest 「离岸」 and the old shipyard it is played from. Looking at the ship plan starts it; the
// 32 parts lie over the island, are carried back and installed, and the ship at the berth grows stage by
// stage until it is whole and sails off along the river to the sea. The stage follows only from how many
// parts are installed, never from which. The whole progress travels to the save game as one short text.
class ShipQuest : public Interactable {
	GDCLASS(ShipQuest, Interactable)

public:
	struct PartInfo {
		const char *name;
		float x;
		float z;
		// 0 timber, 1 plank, 2 cloth and rope, 3 spar, 4 ring, 5 lantern.
		int32_t kind;
	};

	static constexpr int PART_COUNT = 32;
	static constexpr int STAGE_COMPLETE = 6;
	// Parts stand this far above the ground under them.
	static constexpr float PART_LIFT = 0.18f;
	static constexpr float MESSAGE_SECONDS = 3.0f;
	static constexpr float INTRO_HINT_DELAY = 6.0f;
	static constexpr float SAIL_SPEED = 6.0f;
	static constexpr float TURN_RATE = 0.22f;
	// How far ahead along the course the ship steers.
	static constexpr float LOOK_AHEAD = 12.0f;
	static constexpr float FADE_START = 25.0f;
	static constexpr float TITLE_TIME = 27.5f;
	static constexpr float SUBTITLE_TIME = 28.3f;
	static constexpr float DEPARTURE_END = 34.0f;
	static constexpr int COURSE_POINTS = 13;

	static const PartInfo PARTS[PART_COUNT];
	static const char *const SECTION_NAMES[STAGE_COMPLETE];
	static const char *const SECTION_REGIONS[STAGE_COMPLETE];
	// The berth's reach into the river and on to the sea, (x, z) in world metres.
	static const float COURSE[COURSE_POINTS][2];

	// --- Quest state. carried + installed is always the number of taken parts.
	std::array<ShipPart *, PART_COUNT> parts{};
	std::array<bool, PART_COUNT> taken{};
	bool started = false;
	bool complete = false;
	bool departing = false;
	int32_t carried = 0;
	int32_t installed = 0;
	int32_t stage = 0;
	bool intro_hint_shown = false;
	float timer = 0.0f;

	// --- Departure.
	float depart_time = 0.0f;
	float path_offset = 0.0f;
	float heading = 0.0f;
	bool heading_valid = false;
	Ref<Curve3D> path;

	// --- What the quest builds (its own children) and finds.
	NodeRef<TerrainBuilder> terrain;
	Ref<Shader> toon_shader;
	Node3D *scaffold = nullptr;
	Node3D *ship = nullptr;
	// Index n is stage node n; index 0 stays empty.
	std::array<Node3D *, STAGE_COMPLETE + 1> stage_nodes{};
	CanvasLayer *tracker_layer = nullptr;
	Label *tracker_label = nullptr;
	CanvasLayer *departure_layer = nullptr;
	CanvasLayer *title_layer = nullptr;
	ColorRect *fade_rect = nullptr;
	Label *title_label = nullptr;
	Label *subtitle_label = nullptr;
	Camera3D *departure_camera = nullptr;
	CPUParticles3D *wake = nullptr;
	AudioStreamPlayer3D *part_sfx = nullptr;
	Ref<AudioStream> pickup_stream;
	Ref<AudioStream> install_stream;
	Ref<Texture2D> sail_texture;

private:
	void _play_part_sound(const Ref<AudioStream> &p_stream, const Vector3 &p_where);
	float _ground_height(float p_x, float p_z) const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// --- The catalogue.
	// 0 up to 6 installed, then 1 … 5 through the sections, 6 once all 32 are in.
	static int32_t stage_for_installed(int32_t p_installed);

	// --- Interactable.
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override;
	bool requires_line_of_sight() const override;
	void interact(const Vector3 &p_player_pos) override;

	// --- Progress.
	void install_or_depart();
	void collect_part(int32_t p_index);
	void update_stage(bool p_announce);
	void quest_flash(const String &p_text);
	String get_save_string() const;
	// Outside input: a damaged text changes nothing, or is clamped into a consistent state.
	void apply_save_string(const String &p_text);

	bool is_started() const { return started; }
	bool is_complete() const { return complete; }
	bool is_departing() const { return departing; }
	int32_t get_part_count() const { return PART_COUNT; }
	int32_t get_carried() const { return carried; }
	int32_t get_installed() const { return installed; }
	int32_t get_stage() const { return stage; }
	bool is_part_taken(int32_t p_index) const;
	int32_t get_parts_visible() const;

	// --- Built once at READY, in this order (the ship's pieces in ship_quest_ship.cpp).
	void build_scaffold();
	void build_ship();
	void build_sail();
	void build_wake();
	void spawn_part(int32_t p_index);
	void build_tracker_ui();
	void build_departure_ui();

	// --- The tracker panel.
	void refresh_tracker();
	void update_tracker();

	// --- The finale.
	void start_departure();
	void advance_departure(float p_delta);
};

} // namespace godot
