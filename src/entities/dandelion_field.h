/*
 * Declares a node that keeps one Plant record for each flower, while the two particle emitters,
 * the voice, the puff clip and the random generator are held once for the whole field. The sky,
 * terrain and player are reached through NodeRef handles, and the emitters and the voice through
 * plain pointers that start out null.
 */
#pragma once

#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <random>
#include <vector>

namespace godot {

class SkyCycle;
class TerrainBuilder;

// Three patches of dandelions south of the cabin. Walking through one on a fair day blows its seed head
// away in a puff; the head grows back a little later. By day single seeds drift over the patches.
class DandelionField : public Node3D {
	GDCLASS(DandelionField, Node3D)

public:
	// The defaults describe a plant in full bloom: not bare, fullness 1 and no regrow time left to
	// run.
	struct Plant {
		NodeRef<Node3D> node;
		NodeRef<MeshInstance3D> puff;
		Vector3 base_position;
		bool bare = false;
		float regrow_timer = 0.0f;
		float fullness = 1.0f;
		float phase = 0.0f;
	};

	static constexpr uint32_t RNG_SEED = 20261010u;
	static constexpr int PLANT_TARGET = 18;
	static constexpr int MAX_ATTEMPTS = 900;
	static constexpr int PUFF_FRAMES = 6174;
	static constexpr float KICK_REACH = 0.85f;
	static constexpr float KICK_HEIGHT = 1.2f;
	static constexpr float KICK_SPEED = 0.35f;
	static constexpr float KICK_COOLDOWN = 0.4f;

	std::vector<Plant> plants;
	NodeRef<TerrainBuilder> terrain;
	NodeRef<SkyCycle> sky;
	NodeRef<Node3D> player;
	CPUParticles3D *seed_drift = nullptr;
	CPUParticles3D *seed_burst = nullptr;
	AudioStreamPlayer3D *puff_voice = nullptr;
	Ref<AudioStreamWAV> puff_sound;
	ClipJob puff_job;
	float elapsed = 0.0f;
	float kick_cooldown = 0.0f;
	// The fixed seed gives each new field the same sequence of draws, so a change in the number or
	// order of draws alters whatever is drawn afterwards.
	std::mt19937 rng{ RNG_SEED };

	int get_plant_count() const { return static_cast<int>(plants.size()); }
	int get_bare_count() const;
	// The pointer is tested first, so a call before the emitter exists returns false.
	bool get_ambient_enabled() const { return seed_drift && seed_drift->is_emitting(); }
	bool get_puff_ready() const { return puff_sound.is_valid(); }

	static ClipSamples synth_puff();
	static Ref<AudioStreamWAV> make_puff();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build_plants();
	void build_emitters();
	void step(float p_delta);
	// The plant comes by reference so that changes reach the stored record; such a reference goes
	// stale if the vector it lies in reallocates.
	void kick(Plant &r_plant, MeshInstance3D *p_head);
};

} // namespace godot
