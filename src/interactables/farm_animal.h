#pragma once

#include "interactables/interactable.h"
#include "kit/clips.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/animatable_body3d.hpp>
#include <godot_cpp/classes/audio_stream.hpp>
#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/physics_ray_query_parameters3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <random>

namespace godot {

class PhysicsDirectSpaceState3D;
class SkyCycle;
class TerrainBuilder;

// A kitten, puppy, cow or sheep that lives around its home point and can be fed with one key. One class
// serves the four kinds; READY builds the kind's model, voice and effects, and every frame the animal
// finds its ground, lies down at night and in bad weather, idles, grazes and wanders inside a ring around
// home, away from water and the cabin's yard, leaving prints. All its random choices come from one
// generator seeded from where it stands, so one placement always lives the same life.
class FarmAnimal : public Interactable {
	GDCLASS(FarmAnimal, Interactable)

public:
	enum Kind {
		KIND_KITTEN = 0,
		KIND_PUPPY = 1,
		KIND_COW = 2,
		KIND_SHEEP = 3,
	};

	enum State {
		STATE_IDLE = 0,
		STATE_WALK = 1,
		STATE_GRAZE = 2,
	};

	// What one walk step ended with.
	enum StepOutcome {
		STEP_MOVED,
		STEP_ARRIVED,
		STEP_PLAYER_NEAR,
		STEP_KEEP_OUT_AHEAD,
		STEP_NO_GROUND_AHEAD,
	};

	// The cabin's yard, where no animal wanders: a circle around this world point, a little wider for
	// choosing targets than for the look-ahead so a fresh target never starts at the edge.
	static constexpr float KEEP_OUT_X = 12.0f;
	static constexpr float KEEP_OUT_Z = 8.0f;
	static constexpr float KEEP_OUT_TARGET_RADIUS = 6.2f;
	static constexpr float KEEP_OUT_WALK_RADIUS = 6.0f;
	// Ground at or below this is the shore or the lake.
	static constexpr float SHORE_HEIGHT = -0.45f;
	// What probe_ground answers when the ray finds nothing.
	static constexpr float NO_GROUND = 1e9f;
	static constexpr float EAT_SECONDS = 8.0f;
	static constexpr float HOP_SECONDS = 0.6f;

	int kind = KIND_COW;
	float wander_radius = 10.0f;
	Node3D *body_root = nullptr;
	Node3D *head_pivot = nullptr;
	// 0 front left (x < 0), 1 front right, 2 hind left, 3 hind right; the head points to +z.
	Node3D *legs[4] = { nullptr, nullptr, nullptr, nullptr };
	Node3D *tail = nullptr;
	Vector3 head_base_position;
	Vector3 body_base_scale = Vector3(1, 1, 1);
	Vector3 tail_base_rotation;
	// Seconds since the first ground contact; every periodic motion runs on it.
	float anim_time = 0.0f;
	AnimatableBody3D *collider = nullptr;
	CollisionShape3D *body_shape = nullptr;
	CollisionShape3D *head_shape = nullptr;
	bool night_resting = true;
	float night_timer = 0.0f;
	// 0 standing to 1 lying.
	float rest_amount = 0.0f;
	NodeRef<SkyCycle> sky;
	MeshInstance3D *snow_cap = nullptr;
	CPUParticles3D *cold_breath = nullptr;
	float breath_timer = 0.0f;
	float snow_amount = 0.0f;
	Vector3 snow_cap_base_scale = Vector3(0.5f, 0.1f, 0.8f);
	std::mt19937 rng;
	int state = STATE_IDLE;
	// May run negative while walking: a walk ends after about 7 s whatever happens.
	float state_timer = 1.0f;
	Vector2 target_xz;
	Vector2 home_xz;
	float leg_phase = 0.0f;
	float walk_speed = 0.7f;
	float step_distance = 0.0f;
	bool footprint_side = false;
	bool grounded = false;
	// Ground height at the first contact; the animal never climbs more than 1.5 m above it.
	float ground_reference = -1e9f;
	CPUParticles3D *glow_trail = nullptr;
	float glow_timer = 0.0f;
	// The terrain whose mushroom spots light the trail, held while it lives.
	NodeRef<TerrainBuilder> terrain;
	float eat_timer = 0.0f;
	float hop_timer = 0.0f;
	AudioStreamPlayer3D *voice_player = nullptr;
	Ref<AudioStream> voice_stream;
	// A sheep's bleat, begun when it enters the tree.
	ClipJob voice_job;
	// The ground ray, made at the first probe and aimed anew at every later one; its mask and empty
	// exclude list never change.
	mutable Ref<PhysicsRayQueryParameters3D> ground_query;
	// The node the walk last found as "Player", asked again whenever it is no longer the parent's child
	// of that name.
	NodeRef<Node> player_seen;

private:
	float _lying_drop() const;
	float _stop_distance() const;
	float _stride() const;
	int _footprint_type() const;
	float _footprint_scale() const;
	bool _is_small() const { return kind == KIND_KITTEN || kind == KIND_PUPPY; }

	void _update_night_cycle(float p_delta, float p_night, float p_precipitation);
	void _pose_lying_and_breathing(float p_delta);
	void _decide_after_idle();
	void _start_walk();
	float _probe_ground(PhysicsDirectSpaceState3D *p_space, float p_x, float p_z) const;
	Node *_find_player();
	StepOutcome _walk_step(PhysicsDirectSpaceState3D *p_space, float p_delta, float p_night, Vector3 p_position);

	void _build_cold_breath();

	void _setup_voice();
	void _update_weather_effects(float p_delta, float p_night);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	static String kind_name(int p_kind);
	// The generator's seed for an animal of p_kind standing at world (x, z).
	static uint32_t seed_for(float p_x, float p_z, int p_kind);

	void set_kind(int p_kind);
	int get_kind() const;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override;
	void interact(const Vector3 &p_player_pos) override;

	// One fresh draw in [0, 1) from the animal's generator.
	float draw();

	// Built once at READY.
	void build_model();
	static ClipSamples synth_baa();
	Ref<AudioStreamWAV> make_baa_sound();
	Ref<AudioStreamWAV> make_bark_sound();
	Ref<AudioStreamWAV> make_meow_sound();
	void build_glow_trail();

	// One frame of the animal's life, after the sky was read.
	void update_behaviour(float p_delta, float p_night, float p_precipitation);
	void pick_wander_target();
	// Height of the layer-1 ground under world (x, z) between 8 m and -12 m, or NO_GROUND.
	float probe_ground(float p_x, float p_z) const;
	void update_glow_trail(float p_delta);
};

} // namespace godot
