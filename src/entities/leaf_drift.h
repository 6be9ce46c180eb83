#pragma once

#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class ShipQuest;
class SkyCycle;

// Coloured leaves falling around the player wherever they go, and three leaf piles by the cabin that
// burst with a rustle when the player runs through. Rain darkens the piles; snow stops the leaves and
// then hides the piles; no leaves fall while the ship sails off.
class LeafDrift : public Node3D {
	GDCLASS(LeafDrift, Node3D)

public:
	static constexpr int PILE_COUNT = 3;
	static constexpr int LEAVES_PER_PILE = 22;
	static constexpr int TEXTURE_SIZE = 128;
	static constexpr int RUSTLE_FRAMES = 7717;
	static constexpr uint32_t PILE_SEED = 90210u;
	static constexpr uint32_t RUSTLE_SEED = 9917u;
	static constexpr float KICK_SPEED = 1.2f;
	static constexpr float KICK_REACH = 0.95f;
	static constexpr float KICK_COOLDOWN = 1.8f;

	CPUParticles3D *falling_leaves = nullptr;
	CPUParticles3D *kick_burst = nullptr;
	MultiMeshInstance3D *leaf_piles = nullptr;
	Ref<MultiMesh> pile_multimesh;
	Ref<ArrayMesh> leaf_mesh;
	Ref<StandardMaterial3D> leaf_material;
	Ref<StandardMaterial3D> pile_material;
	AudioStreamPlayer3D *rustle_voice = nullptr;
	Ref<AudioStreamWAV> rustle_sound;
	ClipJob rustle_job;
	Vector3 pile_centres[PILE_COUNT];
	float pile_cooldowns[PILE_COUNT] = {};
	int kick_count = 0;
	float elapsed = 0.0f;
	float wet_level = 0.0f;
	float applied_wet = -1.0f;
	float snow_cover = 0.0f;
	bool piles_hidden = false;
	NodeRef<Node3D> player;
	NodeRef<SkyCycle> sky;
	NodeRef<ShipQuest> ship_quest;

	int get_leaf_amount() const { return falling_leaves ? falling_leaves->get_amount() : 0; }
	int get_pile_count() const { return PILE_COUNT; }
	bool get_emitting() const { return falling_leaves && falling_leaves->is_emitting(); }
	bool get_piles_hidden() const { return piles_hidden; }
	float get_wet_level() const { return wet_level; }
	float get_snow_cover() const { return snow_cover; }
	int get_kick_count() const { return kick_count; }

	// The grey leaf the colours tint: its blade, midrib, veins and stalk.
	static Ref<Image> make_leaf_image();
	static ClipSamples synth_rustle();
	static Ref<AudioStreamWAV> make_rustle();

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void build_piles();
	void step(float p_delta);
	void kick(int p_pile);
};

} // namespace godot
