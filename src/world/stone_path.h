#pragma once

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/gradient_texture2d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include "kit/node_ref.h"

#include <cstdint>
#include <random>
#include <vector>

namespace godot {

class SkyCycle;
class TerrainBuilder;

// The lakeside stepping-stone path: 44 stones on a curve, three lanterns with light pools and moths, a
// sign at its start and six puddles that fill in rain. Everything is laid out in the node's frame at the
// terrain heights of the same (x, z), so the node stands at the world origin, unrotated and unscaled.
// The curve sets out where the homestead's cabin stands: what of it falls on the cabin's ground is left
// out, with every draw still taken, and the sign and lanterns move on along the curve to clear ground.
class StonePath : public Node3D {
	GDCLASS(StonePath, Node3D)

public:
	struct PuddleEntry {
		MeshInstance3D *node = nullptr;
		Ref<StandardMaterial3D> material;
		float x = 0.0f;
		float y = 0.0f;
		float z = 0.0f;
		float radius = 0.0f;
	};

	struct RingEntry {
		MeshInstance3D *node = nullptr;
		Ref<StandardMaterial3D> material;
		float age = 0.0f;
		float life = 1.0f;
		bool active = false;
	};

	// A box of the cabin that stands on the ground, as the inverse of its global transform and its half
	// size: a point is over it when its local x and z lie within the half size.
	struct CabinBox {
		Transform3D to_local;
		Vector3 half;
	};

	struct MothEntry {
		Node3D *node = nullptr;
		MeshInstance3D *left_wing = nullptr;
		MeshInstance3D *right_wing = nullptr;
		float x = 0.0f;
		float y = 0.0f;
		float z = 0.0f;
		float angle = 0.0f;
		float radius = 0.0f;
		float speed = 0.0f;
		float bob = 0.0f;
	};

	static constexpr int STONE_COUNT = 44;
	static constexpr int LAMP_COUNT = 3;
	static constexpr int PUDDLE_COUNT = 6;
	static constexpr int RING_COUNT = 6;
	static constexpr uint32_t RNG_SEED = 20260911;
	// The stones have a generator of their own so the layout never depends on anything drawn at run time.
	static constexpr uint32_t STONE_SEED = 20260808;
	static constexpr int SPLASH_FRAMES = 5292;
	// Steps along the curve when the sign or a lantern moves on to clear ground.
	static constexpr float CLEAR_STEP = 0.001f;

	TerrainBuilder *terrain = nullptr;
	NodeRef<SkyCycle> sky;
	Ref<ShaderMaterial> stone_material;
	Node3D *winter_snow = nullptr;
	std::vector<Node3D *> lamp_snow_caps;
	Ref<StandardMaterial3D> glass_materials[LAMP_COUNT];
	OmniLight3D *lamp_lights[LAMP_COUNT] = {};
	Node3D *lamp_pivots[LAMP_COUNT] = {};
	MeshInstance3D *light_pools[LAMP_COUNT] = {};
	Ref<StandardMaterial3D> pool_materials[LAMP_COUNT];
	std::vector<PuddleEntry> puddles;
	std::vector<RingEntry> splash_rings;
	std::vector<MothEntry> moths;
	AudioStreamPlayer3D *splash_player = nullptr;
	Ref<AudioStreamWAV> splash_stream;
	float ambient_splash_timer = 0.8f;
	float step_splash_cooldown = 0.0f;
	std::vector<CabinBox> cabin_boxes;
	std::mt19937 rng{ RNG_SEED };
	float wetness = 0.0f;
	float clock = 0.0f;
	int32_t stone_count = 0;

private:
	float _height_at(float p_x, float p_z) const;
	void _find_cabin_boxes();
	// Whether a disc of p_radius about (p_x, p_z) keeps off every box of the cabin.
	bool _clear_of_cabin(float p_x, float p_z, float p_radius) const;
	// The first path parameter from p_u on where the sign, its crossbar's span about the path, is clear.
	float _sign_u() const;
	// The base of a lantern at path parameter p_u (on the higher side of the path) and the path direction.
	void _lamp_base(float p_u, Vector3 &r_base, Vector3 &r_along) const;

	void build_stones();
	void build_sign();
	void build_lamps();
	void build_moths();
	void build_light_pools();
	void build_puddles();
	void build_splash_sound();

	void update_lamps(float p_snow, float p_night);
	void update_puddles(float p_level);
	void update_splashes(float p_delta, float p_level);
	void update_moths(float p_delta, float p_night);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// The path curve through its five control points, u from 0 (the sign) to 1; u is held below 0.999.
	static Vector3 path_point(float p_u);
	static Vector3 catmull_rom(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_p2, const Vector3 &p_p3, float p_f);
	// The horizontal part of p_v, normalised when it is long enough to trust.
	static Vector3 flat_direction(const Vector3 &p_v);
	// White disc fading to clear at its rim; a new texture on every call.
	static Ref<GradientTexture2D> make_soft_disc_texture();
	// The 16-bit samples of the puddle splash, and the stream that plays them.
	static PackedByteArray make_puddle_splash_data();
	static Ref<AudioStreamWAV> make_puddle_splash_wav();

	// Starts the first idle splash ring at p_position; nothing when all are busy.
	void spawn_splash_ring(const Vector3 &p_position);
	// One frame of weather, lanterns, puddles, splashes and moths.
	void advance(float p_delta);

	int32_t get_stone_count() const { return stone_count; }
	int32_t get_lamp_count() const { return LAMP_COUNT; }
	float get_lamp_energy(int32_t p_index) const;
	int32_t get_puddle_count() const { return int32_t(puddles.size()); }
	int32_t get_moth_count() const { return int32_t(moths.size()); }
	int32_t get_moth_visible_count() const;
	bool get_splash_ready() const { return splash_stream.is_valid(); }
	float get_puddle_alpha(int32_t p_index) const;
	float get_pool_alpha(int32_t p_index) const;
};

} // namespace godot
