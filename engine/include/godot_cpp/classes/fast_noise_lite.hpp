/*
 * Computes smooth pseudo-random values at 2D and 3D points. A sample enters through the two
 * overrides at the end of the class, is moved by the offset and scaled by the frequency, and then
 * goes through a fractal step that combines octaves of a single noise layer. The setters change
 * plain fields that the const sampling methods read without a lock, so the settings should be
 * complete before several threads start to sample. One field, _fractal_bounding, is derived from
 * others and has to be recomputed when they change.
 */
#pragma once

#include <godot_cpp/classes/noise.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// Gradient and value noise after the FastNoise Lite library. Every sampling method is a pure function of
// the settings, so concurrent reads from several threads are safe while nobody changes a setting.
class FastNoiseLite : public Noise {
	GDCLASS(FastNoiseLite, Noise)

public:
	// Zero is TYPE_SIMPLEX, while a new object starts with TYPE_SIMPLEX_SMOOTH, so a zeroed value
	// is not the default.
	enum NoiseType {
		TYPE_SIMPLEX = 0,
		TYPE_SIMPLEX_SMOOTH = 1,
		TYPE_CELLULAR = 2,
		TYPE_PERLIN = 3,
		TYPE_VALUE_CUBIC = 4,
		TYPE_VALUE = 5,
	};

	// Here too zero is not the default: a new object starts with FRACTAL_FBM.
	enum FractalType {
		FRACTAL_NONE = 0,
		FRACTAL_FBM = 1,
		FRACTAL_RIDGED = 2,
		FRACTAL_PING_PONG = 3,
	};

	enum CellularDistanceFunction {
		DISTANCE_EUCLIDEAN = 0,
		DISTANCE_EUCLIDEAN_SQUARED = 1,
		DISTANCE_MANHATTAN = 2,
		DISTANCE_HYBRID = 3,
	};

	enum CellularReturnType {
		RETURN_CELL_VALUE = 0,
		RETURN_DISTANCE = 1,
		RETURN_DISTANCE2 = 2,
		RETURN_DISTANCE2_ADD = 3,
		RETURN_DISTANCE2_SUB = 4,
		RETURN_DISTANCE2_MUL = 5,
		RETURN_DISTANCE2_DIV = 6,
	};

	enum DomainWarpType {
		DOMAIN_WARP_SIMPLEX = 0,
		DOMAIN_WARP_SIMPLEX_REDUCED = 1,
		DOMAIN_WARP_BASIC_GRID = 2,
	};

	enum DomainWarpFractalType {
		DOMAIN_WARP_FRACTAL_NONE = 0,
		DOMAIN_WARP_FRACTAL_PROGRESSIVE = 1,
		DOMAIN_WARP_FRACTAL_INDEPENDENT = 2,
	};

private:
	NoiseType _noise_type = TYPE_SIMPLEX_SMOOTH;
	int32_t _seed = 0;
	// Multiplies the coordinates: at 0.01, points 100 units apart in the input are 1 unit apart in
	// the noise.
	float _frequency = 0.01f;
	// Given in input units and not in noise units: with an offset of 50 and a frequency of 0.01, x
	// = 150 is sampled at (150 + 50) * 0.01 = 2.
	Vector3 _offset;

	FractalType _fractal_type = FRACTAL_FBM;
	// Each octave costs one more evaluation of the noise layer, so sampling time grows in step
	// with this number.
	int32_t _fractal_octaves = 5;
	// Frequency factor from one octave to the next: at 2.0 the five octaves run at 1, 2, 4, 8 and
	// 16 times the base frequency.
	float _fractal_lacunarity = 2.0f;
	// Amplitude factor from one octave to the next: at 0.5 the five octaves weigh 1, 0.5, 0.25,
	// 0.125 and 0.0625. Their sum is 1.9375, the number in the initial value of _fractal_bounding,
	// so these defaults must be changed together.
	float _fractal_gain = 0.5f;
	float _fractal_weighted_strength = 0.0f;
	// Matters only for FRACTAL_PING_PONG.
	float _fractal_ping_pong_strength = 2.0f;
	// 1 / (sum of the octave amplitudes), kept in step with gain and octaves.
	float _fractal_bounding = 1.0f / 1.9375f;

	// Kept for the scene files and the inspector; the stand-in does not generate cellular noise or warp.
	CellularDistanceFunction _cellular_distance_function = DISTANCE_EUCLIDEAN;
	float _cellular_jitter = 1.0f;
	CellularReturnType _cellular_return_type = RETURN_DISTANCE;
	bool _domain_warp_enabled = false;
	DomainWarpType _domain_warp_type = DOMAIN_WARP_SIMPLEX;
	float _domain_warp_amplitude = 30.0f;
	float _domain_warp_frequency = 0.05f;
	DomainWarpFractalType _domain_warp_fractal_type = DOMAIN_WARP_FRACTAL_PROGRESSIVE;
	// The warp has octaves, lacunarity and gain of its own, apart from those of the noise; its
	// lacunarity starts at 6.0 against 2.0 there.
	int32_t _domain_warp_fractal_octaves = 5;
	float _domain_warp_fractal_lacunarity = 6.0f;
	float _domain_warp_fractal_gain = 0.5f;

	// Has to run after each change of gain or octave count, or sums are scaled for the old
	// amplitudes. Going from one octave to two at a gain of 0.5 raises the amplitude sum from 1 to
	// 1.5, so the factor falls from 1 to about 0.667.
	void _update_fractal_bounding();
	// The seed is a parameter and not read from _seed, so each octave can be given a different one
	// and the layers do not repeat the same pattern.
	float _single_2d(int32_t p_seed, float p_x, float p_y) const;
	float _single_3d(int32_t p_seed, float p_x, float p_y, float p_z) const;
	// One octave loop can serve both dimensions, with the sampler hiding how many coordinates
	// there are. It is taken by non-const reference, so it may carry state such as scaled
	// coordinates from one octave to the next.
	template <typename Sample>
	float _fractal(Sample &r_sample) const;
	float _fractal_2d(float p_x, float p_y) const;
	float _fractal_3d(float p_x, float p_y, float p_z) const;
	void _report_unsupported() const;

protected:
	static void _bind_methods();

	// The source arrives as a Resource, so its noise settings can be read only after a cast to
	// this class. A field added above has to be carried over here too, or the copy keeps its
	// default.
	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	void set_noise_type(NoiseType p_type);
	NoiseType get_noise_type() const { return _noise_type; }
	void set_seed(int32_t p_seed);
	int32_t get_seed() const { return _seed; }
	void set_frequency(double p_freq);
	double get_frequency() const { return _frequency; }
	void set_offset(const Vector3 &p_offset);
	Vector3 get_offset() const { return _offset; }

	void set_fractal_type(FractalType p_type);
	FractalType get_fractal_type() const { return _fractal_type; }
	void set_fractal_octaves(int32_t p_octave_count);
	int32_t get_fractal_octaves() const { return _fractal_octaves; }
	void set_fractal_lacunarity(double p_lacunarity);
	double get_fractal_lacunarity() const { return _fractal_lacunarity; }
	void set_fractal_gain(double p_gain);
	double get_fractal_gain() const { return _fractal_gain; }
	void set_fractal_weighted_strength(double p_weighted_strength);
	double get_fractal_weighted_strength() const { return _fractal_weighted_strength; }
	void set_fractal_ping_pong_strength(double p_ping_pong_strength);
	double get_fractal_ping_pong_strength() const { return _fractal_ping_pong_strength; }

	void set_cellular_distance_function(CellularDistanceFunction p_func);
	CellularDistanceFunction get_cellular_distance_function() const { return _cellular_distance_function; }
	void set_cellular_jitter(double p_jitter);
	double get_cellular_jitter() const { return _cellular_jitter; }
	void set_cellular_return_type(CellularReturnType p_ret);
	CellularReturnType get_cellular_return_type() const { return _cellular_return_type; }

	void set_domain_warp_enabled(bool p_domain_warp_enabled);
	bool is_domain_warp_enabled() const { return _domain_warp_enabled; }
	void set_domain_warp_type(DomainWarpType p_domain_warp_type);
	DomainWarpType get_domain_warp_type() const { return _domain_warp_type; }
	void set_domain_warp_amplitude(double p_domain_warp_amplitude);
	double get_domain_warp_amplitude() const { return _domain_warp_amplitude; }
	void set_domain_warp_frequency(double p_domain_warp_frequency);
	double get_domain_warp_frequency() const { return _domain_warp_frequency; }
	void set_domain_warp_fractal_type(DomainWarpFractalType p_domain_warp_fractal_type);
	DomainWarpFractalType get_domain_warp_fractal_type() const { return _domain_warp_fractal_type; }
	void set_domain_warp_fractal_octaves(int32_t p_domain_warp_octave_count);
	int32_t get_domain_warp_fractal_octaves() const { return _domain_warp_fractal_octaves; }
	void set_domain_warp_fractal_lacunarity(double p_domain_warp_lacunarity);
	double get_domain_warp_fractal_lacunarity() const { return _domain_warp_fractal_lacunarity; }
	void set_domain_warp_fractal_gain(double p_domain_warp_gain);
	double get_domain_warp_fractal_gain() const { return _domain_warp_fractal_gain; }

	STANDIN_INTERNAL()
	// The offset moves the input before the frequency scales it.
	double _standin_sample_2d(double p_x, double p_y) const override;
	// The coordinates come in as double but the noise layers take float, so points far from the
	// origin are told apart less finely.
	double _standin_sample_3d(double p_x, double p_y, double p_z) const override;
};

} // namespace godot

VARIANT_ENUM_CAST(godot::FastNoiseLite::NoiseType);
VARIANT_ENUM_CAST(godot::FastNoiseLite::FractalType);
VARIANT_ENUM_CAST(godot::FastNoiseLite::CellularDistanceFunction);
VARIANT_ENUM_CAST(godot::FastNoiseLite::CellularReturnType);
VARIANT_ENUM_CAST(godot::FastNoiseLite::DomainWarpType);
VARIANT_ENUM_CAST(godot::FastNoiseLite::DomainWarpFractalType);
