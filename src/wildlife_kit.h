#pragma once

// What the creatures and the small props share: the sample-index hash their clips use for noise, seeds
// made from positions, the two ways a value eases toward a target, and the pieces they build. Random
// draws come from mt_random.h and clips are written through sound_clips.h.

#include "sound_clips.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/audio_stream_wav.hpp>
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace godot {

class AudioStreamPlayer3D;
class MultiMeshInstance3D;
class CPUParticles3D;
class Gradient;

// ---- Index hash --------------------------------------------------------------------------------------

// 1664525·i + 1013904223 modulo 2^32: a fresh value per sample index, not a running generator.
constexpr uint32_t index_hash(uint32_t p_index) {
	return 1664525u * p_index + 1013904223u;
}

// The hash's lowest 15 bits over 32767, minus 0.5: noise in [-0.5, 0.5].
inline float index_noise(uint32_t p_index) {
	return static_cast<float>(index_hash(p_index) & 0x7FFFu) / 32767.0f - 0.5f;
}

// The C library's classic step, ((1103515245·i + 12345) mod 32768) / 32767 − 0.5: the other fixed
// per-sample noise the creaks use.
inline float lcg_index_noise(uint32_t p_index) {
	return static_cast<float>((1103515245u * p_index + 12345u) & 0x7FFFu) / 32767.0f - 0.5f;
}

// ---- Seeds from positions ----------------------------------------------------------------------------
// A seed formula truncates a float sum toward zero and keeps the low 32 bits. The truncation goes into 64
// bits after a range check, and every later step (adding, shifting, mixing) is unsigned, so no value of
// any size is undefined; in-world positions give exactly the seeds of the plain formula.

// p_value truncated toward zero; 0 when it is not finite or lies outside the 64-bit range.
int64_t seed_truncate(double p_value);

// The low 32 bits of p_value (a negative value wraps modulo 2^32).
constexpr uint32_t seed_low_bits(int64_t p_value) {
	return static_cast<uint32_t>(static_cast<uint64_t>(p_value));
}

// seed_truncate(p_value) + p_add, kept to 32 bits.
inline uint32_t position_seed(double p_value, int64_t p_add = 0) {
	return static_cast<uint32_t>(static_cast<uint64_t>(seed_truncate(p_value)) + static_cast<uint64_t>(p_add));
}

// p_value (a truncated seed term) shifted left by p_bits as an unsigned value, kept to 32 bits.
constexpr uint32_t seed_shift_left(int64_t p_value, unsigned p_bits) {
	return p_bits >= 64 ? 0u : static_cast<uint32_t>(static_cast<uint64_t>(p_value) << p_bits);
}

// ---- Easing ------------------------------------------------------------------------------------------

// Moves toward p_target by at most p_rate·p_dt and lands exactly on it when closer than that.
float ease_toward(float p_value, float p_target, float p_rate, float p_dt);

// value + (target − value)·(1 − e^(−k·dt)).
float ease_exp(float p_value, float p_target, float p_k, float p_dt);

// The early-morning dew bell: 0 up to time of day 0.23, rising to 1 at 0.30 and back to 0 at 0.37
// (both ends excluded); 0 at every other time.
float morning_dew_bell(float p_time_of_day);

// Shows each drop while p_dew is above 0.08, scaled to 0.4 + 0.6·p_dew, and hides it otherwise (a
// hidden drop keeps its scale). Returns how many are shown; missing drops are skipped.
int show_dew_drops(MeshInstance3D *const *p_drops, int p_count, float p_dew);

// ---- Pieces built in place ----------------------------------------------------------------------------
// For the bodies a Part builds from its own mesh rather than through add_toon_box or add_toon_sphere.

Ref<BoxMesh> make_box_mesh(const Vector3 &p_size);
Ref<SphereMesh> make_sphere_mesh(float p_radius, float p_height, int p_radial_segments, int p_rings);
// A cone is a cylinder with a top radius of 0.
Ref<CylinderMesh> make_cylinder_mesh(float p_top_radius, float p_bottom_radius, float p_height, int p_radial_segments, int p_rings);
Ref<TorusMesh> make_torus_mesh(float p_inner_radius, float p_outer_radius, int p_rings, int p_ring_segments);

// The basis that stands a unit-high piece along the segment from p_from to p_to: Y along the segment,
// X = normalise(R × Y) with R the x axis when Y is nearly along z and the z axis otherwise, Z = X × Y
// normalised. The caller stretches it to the segment's length.
Basis segment_basis(const Vector3 &p_from, const Vector3 &p_to);

// p_mesh with a new toon material (p_color, p_rim) in a new MeshInstance3D under p_parent at p_position,
// its basis the Euler angles p_rotation (order YXZ) times the diagonal p_scale.
MeshInstance3D *add_toon_mesh(Node *p_parent, const Ref<PrimitiveMesh> &p_mesh, const Ref<Shader> &p_shader, const Color &p_color, const Vector3 &p_position, const Vector3 &p_rotation = Vector3(), const Vector3 &p_scale = Vector3(1, 1, 1), float p_rim = 0.35f);

// A piece scaled by p_scale first, then turned by the Euler angles p_rotation (order YXZ), at p_origin.
Transform3D posed_transform(const Vector3 &p_rotation, const Vector3 &p_scale, const Vector3 &p_origin);

// A multimesh of 3D transforms showing p_mesh, p_count instances at the identity. The count is set last:
// resizing a multimesh clears its instances, so the caller fills it afterwards.
Ref<MultiMesh> make_transform_multimesh(const Ref<Mesh> &p_mesh, int32_t p_count);

// A new plain Node3D p_name under p_parent at p_position: the pivot a swaying or rocking group turns about.
Node3D *add_pivot(Node *p_parent, const String &p_name, const Vector3 &p_position);

// p_multimesh shown by a new MultiMeshInstance3D named p_name under p_parent, at the parent's origin.
MultiMeshInstance3D *add_multimesh_node(Node *p_parent, const char *p_name, const Ref<MultiMesh> &p_multimesh);

// A lit, alpha-blended material for glass, honey and water: p_albedo's alpha is how much shows through.
Ref<StandardMaterial3D> make_glass_material(const Color &p_albedo, float p_roughness);

// An unshaded, alpha-blended material that fog leaves alone, for rings, drops, wings and marks that
// fade by their albedo's alpha.
Ref<StandardMaterial3D> make_fade_material(const Color &p_albedo);

// p_mesh carrying p_material in a new MeshInstance3D under p_parent at p_position, turned by the Euler
// angles p_rotation (order YXZ).
MeshInstance3D *add_material_mesh(Node *p_parent, const Ref<PrimitiveMesh> &p_mesh, const Ref<Material> &p_material, const Vector3 &p_position, const Vector3 &p_rotation = Vector3());

// A new particle emitter p_name under p_parent at p_position: p_amount particles of p_mesh, each living
// p_lifetime seconds, emitting or not from the start. Direction, spread, speeds, gravity and shape keep
// the engine's defaults for the caller to set.
CPUParticles3D *add_particles(Node *p_parent, const char *p_name, const Ref<Mesh> &p_mesh, int p_amount, double p_lifetime, const Vector3 &p_position, bool p_emitting);

// One piece of a merged mesh: the first surface of p_mesh, moved by the transform.
struct MeshPart {
	Ref<Mesh> mesh;
	Transform3D transform;
};

// The parts appended in order into one triangle surface with a surface tool; a part without a mesh is
// skipped. The caller puts the material on surface 0.
Ref<ArrayMesh> merge_mesh_parts(const std::vector<MeshPart> &p_parts);

// ---- Particles ---------------------------------------------------------------------------------------

// An emitter that sends its particles up (0, 1, 0) from a sphere: what fires, smoke, steam and bursts of
// hearts share. A scale range of 1 to 1 is the engine's default.
struct SphereEmitter {
	const char *name;
	int amount;
	double lifetime;
	float spread;
	Vector3 gravity;
	float velocity_min;
	float velocity_max;
	float scale_min;
	float scale_max;
	float radius;
	Vector3 position;
	bool emitting;
};

// A new emitter with p_settings drawing p_mesh, added under p_parent.
CPUParticles3D *add_sphere_emitter(Node *p_parent, const SphereEmitter &p_settings, const Ref<Mesh> &p_mesh);

struct RampPoint {
	float offset;
	Color color;
};

// A colour ramp of exactly p_points: the two end points a new gradient starts with are replaced.
Ref<Gradient> make_color_ramp(std::initializer_list<RampPoint> p_points);

// A candle's flame: a thin cone of unshaded, unfogged flame colour (1, 0.76, 0.32) that casts no
// shadow, in a new MeshInstance3D under p_parent at p_position.
MeshInstance3D *add_candle_flame(Node *p_parent, float p_bottom_radius, float p_height, const Vector3 &p_position);

// A candle flame's scale at clock p_clock: c = 0.85 + 0.15·sin(p_slow·t) + 0.08·sin(p_fast·t), the flame
// stretching between 0.62 and 1.08 of its height and always 0.8 as wide: (0.8·c, c, 0.8·c).
Vector3 candle_flicker(float p_clock, float p_slow, float p_fast);

// ---- Clips -------------------------------------------------------------------------------------------

// A one-shot clip of p_frames samples, sample i being p_sample(i) as a 16-bit value.
template <class F>
Ref<AudioStreamWAV> make_synth_clip(int64_t p_frames, F p_sample) {
	PackedByteArray data = make_clip_data(p_frames);
	for (int64_t i = 0; i < p_frames; i++) {
		write_clip_sample(data, i, p_sample(i));
	}
	return make_clip_stream(data, false);
}

// A new positional player p_name under p_parent with p_stream, p_volume_db and p_max_distance; every
// other setting keeps the engine's default.
AudioStreamPlayer3D *add_voice(Node *p_parent, const char *p_name, const Ref<AudioStream> &p_stream, float p_volume_db, float p_max_distance);

// Sample i's time in seconds at the clip rate, in single precision.
inline float clip_time(int64_t p_index) {
	return static_cast<float>(p_index) / static_cast<float>(CLIP_MIX_RATE);
}

} // namespace godot
