#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// A hand pump on a stone slab with a trough: each press of E swings the handle through a burst of strokes,
// runs water from the spout with a creak and a gush, and raises the trough, which sinks slowly again.
class HandPump : public Interactable {
	GDCLASS(HandPump, Interactable)

public:
	static constexpr int PUMP_FRAMES = 33075;
	static constexpr uint32_t PUMP_SEED = 9321u;
	static constexpr float FLOW_TIME = 1.6f;
	static constexpr float LEVEL_FLOOR = 0.12f;

	Node3D *handle = nullptr;
	MeshInstance3D *stream_mesh = nullptr;
	MeshInstance3D *water_mesh = nullptr;
	MeshInstance3D *splash_mesh = nullptr;
	AudioStreamPlayer3D *pump_player = nullptr;
	Ref<AudioStreamWAV> pump_stream;
	ClipJob pump_job;
	float flow_time = 0.0f;
	float anim_time = 0.0f;
	float water_level = 0.35f;
	int pumps = 0;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.1f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_pumps() const { return pumps; }
	bool is_flowing() const { return flow_time > 0.0f; }
	float get_water_level() const { return water_level; }

	static ClipSamples synth_pump();
	static Ref<AudioStreamWAV> make_pump_sound();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void step(float p_delta);
};

} // namespace godot
