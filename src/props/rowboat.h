#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace godot {

class Player;
class SkyCycle;
class TerrainBuilder;

// The small wooden boat at the dock. E boards it (the player sits on the rear cushion under "Hull"),
// W/S row, A/D steer, Shift rows faster, a fresh E puts the player down beside the boat. The boat floats
// on a fixed water height with a gentle bob and moves only where the lake is deep enough, sliding along a
// shore it meets on one axis. It builds its dock beside itself, rocks, strokes its oars, drips, leaves a
// wake, carries snow in winter and rain splashes in the rain, and makes three synthesised sounds.
// Nothing of it is saved: every start finds it at its start position, empty.
class Rowboat : public Interactable {
	GDCLASS(Rowboat, Interactable)

public:
	// The keys of one physics frame of rowing.
	struct RowControls {
		bool forward = false;
		bool back = false;
		bool left = false;
		bool right = false;
		bool boost = false;
	};
	// Water depth at (x, z) in metres.
	using DepthProbe = std::function<float(float, float)>;

	// The boat moves only where the water is deeper than this (strictly).
	static constexpr float MIN_DEPTH = 0.65f;
	// Speed kept per frame while sliding along a shore.
	static constexpr float SLIDE_KEEP = 0.86f;
	static constexpr int FLOE_COUNT = 5;
	static constexpr int LAP_FRAMES = 66150;
	static constexpr int PATTER_FRAMES = 66150;
	static constexpr int SPLASH_FRAMES = 6615;
	static constexpr float STROKE_INTERVAL = 0.55f;

	float water_y = -0.55f;
	Vector3 start_position = Vector3(-4.3f, -0.55f, -7.6f);
	// Everything that rocks with the boat; the rower sits under it.
	Node3D *hull = nullptr;
	Node3D *oar_left = nullptr;
	Node3D *oar_right = nullptr;
	CPUParticles3D *wake = nullptr;
	AudioStreamPlayer3D *oar_splash_player = nullptr;
	OmniLight3D *bow_lantern = nullptr;
	OmniLight3D *dock_lantern = nullptr;
	Node3D *bow_lantern_pivot = nullptr;
	CPUParticles3D *oar_drip = nullptr;
	AudioStreamPlayer3D *hull_lap_player = nullptr;
	Ref<AudioStreamWAV> hull_lap_stream;
	ClipJob hull_lap_job;
	// Phase of the oar stroke; runs every physics frame, also at rest. The rower leans with it.
	float oar_phase = 0.0f;
	CPUParticles3D *dock_rain_splash = nullptr;
	CPUParticles3D *boat_rain_splash = nullptr;
	AudioStreamPlayer3D *dock_rain_patter = nullptr;
	AudioStreamPlayer3D *boat_rain_patter = nullptr;
	// One loop shared by both patter players.
	Ref<AudioStreamWAV> rain_patter_stream;
	NodeRef<Node> sky;
	Node3D *winter_snow = nullptr;
	Node3D *dock_snow = nullptr;
	Node3D *floes = nullptr;
	std::vector<Node3D *> floe_nodes;
	std::vector<Vector3> floe_bases;
	float floe_clock = 0.0f;
	// The dock is added to the parent by a deferred call; its rain props wait for it.
	bool dock_props_built = false;
	Ref<AudioStreamWAV> oar_splash_stream;
	ClipJob oar_splash_job;
	float stroke_timer = 0.0f;
	// Side of the next splash; flipped before each one, so the first is on the left.
	int32_t oar_side = 1;
	Player *player = nullptr;
	bool occupied = false;
	// Heading about the vertical: the bow points along (sin yaw, 0, cos yaw).
	float yaw = 0.0f;
	// Signed speed along the bow in m/s; the rower's pose reads it.
	float speed = 0.0f;
	float clock = 0.0f;
	// The leave key was down in the previous physics frame, so the press that boarded does not also leave.
	bool interact_held = false;
	TerrainBuilder *terrain = nullptr;

private:
	bool _key_or_action(const char *p_action, int64_t p_key) const;
	RowControls _read_controls() const;
	bool _leave_input() const;
	SkyCycle *_sky() const;
	void _visual_stage_rock_and_swing();
	void _visual_stage_drip();
	void _audio_stage_hull_lap(float p_dt);
	void _visual_stage_wake();
	void _visual_stage_weather(float p_dt, float p_snow);
	void _visual_stage_rain(float p_rain);
	void _audio_stage_patter(float p_rain);
	void _visual_stage_flicker();
	void _audio_stage_splash(float p_dt);
	void _visual_stage_oars(float p_dt);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override;
	bool requires_line_of_sight() const override;
	void interact(const Vector3 &p_player_pos) override;

	bool is_occupied() const { return occupied; }
	float get_speed() const { return speed; }

	void board(Player *p_player);
	void disembark();
	void board_if_free(Player *p_player);
	void leave_if_aboard();

	// One frame of rowing: eases the speed toward the throttle's target, turns, and moves the position
	// where the water is deep enough (all of it, or along one axis with the speed shrinking, or not at
	// all, braking). Without a probe the boat moves anywhere.
	static void row(const RowControls &p_controls, float p_dt, const DepthProbe &p_depth, Vector3 &r_position, float &r_yaw, float &r_speed);

	// Built once at READY, in this order; the rain props once the dock is in the tree.
	void build_dock();
	void build_boat();
	void build_rain_props(Node *p_dock);
	void build_hull_lap();

	// One physics frame of the boat's life.
	void physics_step(float p_dt);

	static ClipSamples synth_oar_splash();
	static Ref<AudioStreamWAV> make_oar_splash_stream();
	static ClipSamples synth_hull_lap();
	static Ref<AudioStreamWAV> make_hull_lap_stream();
	static ClipSamples synth_rain_patter();
	static Ref<AudioStreamWAV> make_rain_patter_stream();
};

} // namespace godot
