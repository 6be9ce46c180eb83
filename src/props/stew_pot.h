#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class TerrainBuilder;

// An iron cauldron of stew on three stones, steaming and bubbling. E stirs it: the soup spins and the
// bubbles quicken for a moment, with a swish and a clink. Each stir counts for the day's stew task.
class StewPot : public Interactable {
	GDCLASS(StewPot, Interactable)

public:
	static constexpr int STIR_FRAMES = 11025;
	static constexpr float STIR_TIME = 2.6f;

	NodeRef<TerrainBuilder> terrain;
	MeshInstance3D *soup = nullptr;
	CPUParticles3D *steam = nullptr;
	CPUParticles3D *bubbles = nullptr;
	AudioStreamPlayer3D *stir_voice = nullptr;
	Ref<AudioStreamWAV> stir_stream;
	ClipJob stir_job;
	float stir_time = 0.0f;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.4f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	float get_stir_time() const { return stir_time; }
	bool get_steam_emitting() const { return steam && steam->is_emitting(); }
	bool get_stir_ready() const { return stir_stream.is_valid(); }

	static ClipSamples synth_stir();
	static Ref<AudioStreamWAV> make_stir();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void step(float p_delta);
};

} // namespace godot
