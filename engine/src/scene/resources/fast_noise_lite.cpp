/*
 * Computes 2D and 3D noise with optional fractal layering. A sample call shifts and scales the
 * coordinates, moves them onto the simplex lattice if the noise type needs it, then lets
 * _fractal() sum octaves that _single_2d() or _single_3d() draw from the kernels. The setters
 * store a setting and announce the change; those for octave count and gain first refresh
 * _fractal_bounding, the normalizing factor that sampling relies on. Samples change no state, so
 * equal settings and coordinates give equal values.
 */
#include <godot_cpp/classes/fast_noise_lite.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include "core/output.hpp"
#include "scene/resources/noise_kernels.hpp"

#include <cmath>

namespace godot {

namespace {

using namespace standin::noise;

// Octave n uses seed + n; the sum wraps like the engine's int arithmetic but without overflow.
inline int32_t next_seed(int32_t p_seed) {
	// Unsigned addition wraps by definition, so 2147483647 is followed by -2147483648, where
	// signed addition would be undefined.
	return int32_t(uint32_t(p_seed) + 1u);
}

// A triangle wave between 0 and 1 with period 2.
inline float ping_pong(float p_t) {
	// Removes whole periods of 2, then folds the second half back: 3.5 becomes 1.5 and then 0.5.
	// The caller passes (noise + 1) * strength, which is not negative for noise from -1 up and a
	// strength of 0 or more.
	p_t -= std::trunc(p_t * 0.5f) * 2.0f;
	return p_t < 1.0f ? p_t : 2.0f - p_t;
}

// One octave's share of the fractal before its amplitude, and the weight it gives the next octave's.
struct Octave {
	// Multiplied by the running amplitude and added to the sum.
	float value;
	// Normally between 0 and 1; it scales the amplitude of later octaves as far as the weighted
	// strength allows.
	float weight;
};

// True also for the cellular and cubic value types, because the _single functions draw simplex
// noise for them. This test and those switches must agree, or a kernel receives coordinates
// prepared for another lattice.
bool uses_simplex_lattice(FastNoiseLite::NoiseType p_type) {
	return p_type != FastNoiseLite::TYPE_PERLIN && p_type != FastNoiseLite::TYPE_VALUE;
}

} // namespace

// Must run whenever the gain or the octave count changes. A gain of 0.5 with 3 octaves sums to 1 +
// 0.5 + 0.25 = 1.75, so the factor is about 0.571.
void FastNoiseLite::_update_fractal_bounding() {
	// The octave amplitudes are 1, gain, gain², …; dividing by their sum keeps the fractal in [-1, 1].
	const float gain = std::fabs(_fractal_gain);
	// The first amplitude, 1, is already in total, so the loop starts with the second octave. With
	// one octave it does not run and the factor is 1. The absolute gain keeps a negative gain from
	// shrinking the sum.
	float amplitude = gain;
	float total = 1.0f;
	for (int32_t i = 1; i < _fractal_octaves; i++) {
		total += amplitude;
		amplitude *= gain;
	}
	_fractal_bounding = 1.0f / total;
}

// Called after the noise type or the warp switch is set. Both conditions are tested each time, so
// switching the type while the warp is on reports the warp again.
void FastNoiseLite::_report_unsupported() const {
	if (_noise_type == TYPE_CELLULAR) {
		STANDIN_NOT_IMPLEMENTED("FastNoiseLite cellular noise (smooth simplex noise is used instead)");
	} else if (_noise_type == TYPE_VALUE_CUBIC) {
		STANDIN_NOT_IMPLEMENTED("FastNoiseLite cubic value noise (smooth simplex noise is used instead)");
	}
	if (_domain_warp_enabled) {
		STANDIN_NOT_IMPLEMENTED("FastNoiseLite domain warp (the noise is not warped)");
	}
}

// Expects coordinates already scaled and, for the simplex types, already skewed. The default
// branch takes smooth simplex itself as well as the cellular and cubic value types that fall back
// to it.
float FastNoiseLite::_single_2d(int32_t p_seed, float p_x, float p_y) const {
	switch (_noise_type) {
		case TYPE_SIMPLEX:
			return simplex_2d(p_seed, p_x, p_y);
		case TYPE_PERLIN:
			return perlin_2d(p_seed, p_x, p_y);
		case TYPE_VALUE:
			return value_2d(p_seed, p_x, p_y);
		default:
			return simplex_smooth_2d(p_seed, p_x, p_y);
	}
}

// The type-to-kernel mapping must stay the same as in 2D, so that one noise type looks alike in
// both; here the coordinates come from rotate_3d() instead of skew_2d().
float FastNoiseLite::_single_3d(int32_t p_seed, float p_x, float p_y, float p_z) const {
	switch (_noise_type) {
		case TYPE_SIMPLEX:
			return simplex_3d(p_seed, p_x, p_y, p_z);
		case TYPE_PERLIN:
			return perlin_3d(p_seed, p_x, p_y, p_z);
		case TYPE_VALUE:
			return value_3d(p_seed, p_x, p_y, p_z);
		default:
			return simplex_smooth_3d(p_seed, p_x, p_y, p_z);
	}
}

// The fractal loops work on coordinates already scaled by the frequency and moved onto the lattice; the
// lattice transforms are linear, so scaling by the lacunarity afterwards is the same as before.
// r_sample(seed) gives one octave's noise and moves its coordinates on by the lacunarity.
template <typename Sample>
float FastNoiseLite::_fractal(Sample &r_sample) const {
	// The shared octave loop; p_shape turns raw noise into a value and a weight, which is the only
	// part in which the fractal types differ.
	const auto octaves = [&](auto p_shape) {
		int32_t seed = _seed;
		float sum = 0.0f;
		// Starting from the normalizing factor spares a division at the end. For gain 0.5, 3
		// octaves and no weighting, the amplitudes are about 0.571, 0.286 and 0.143, which add up
		// to 1.
		float amplitude = _fractal_bounding;
		for (int32_t i = 0; i < _fractal_octaves; i++) {
			// r_sample must be called exactly once per octave, since each call also moves the
			// coordinates on to the next one.
			const Octave octave = p_shape(r_sample(seed));
			seed = next_seed(seed);
			sum += octave.value * amplitude;
			// A strength of 0 gives the factor 1 and leaves the weight out; a strength of 1 uses
			// the weight in full. Weight 0.25 at strength 0.5 gives 0.625. As the amplitude
			// carries over, one weak octave dampens all that follow.
			amplitude *= Math::lerp(1.0f, octave.weight, _fractal_weighted_strength);
			amplitude *= _fractal_gain;
		}
		return sum;
	};
	switch (_fractal_type) {
		case FRACTAL_FBM:
			return octaves([](float p_noise) {
				// The value passes unchanged. The weight maps noise from -1..1 to 0..1 and stops
				// at 1 if a kernel overshoots: noise 0 weighs 0.5. With weighting on, low areas
				// therefore get less fine detail.
				return Octave{ p_noise, (p_noise < 1.0f ? p_noise + 1.0f : 2.0f) * 0.5f };
			});
		case FRACTAL_RIDGED:
			return octaves([](float p_noise) {
				// Folding at zero turns zero crossings into crests: noise 0 gives value 1 and
				// weight 1, while noise 1 or -1 gives value -1 and weight 0.
				const float noise = std::fabs(p_noise);
				return Octave{ noise * -2.0f + 1.0f, 1.0f - noise };
			});
		case FRACTAL_PING_PONG:
			return octaves([this](float p_noise) {
				// The strength sets how many times the range is folded. At strength 2, noise 0
				// becomes 2, folds to 0 and yields value -1, while noise 0.5 becomes 3, folds to 1
				// and yields value 1.
				const float noise = ping_pong((p_noise + 1.0f) * _fractal_ping_pong_strength);
				return Octave{ (noise - 0.5f) * 2.0f, noise };
			});
		default:
			// Without a fractal a single sample with the unmodified seed is returned; octaves,
			// gain and the normalizing factor play no part.
			return r_sample(_seed);
	}
}

// The by-value parameters double as the running coordinates: the lambda captures them by reference
// and scales them after each sample. At lacunarity 2 the octaves see the point at 1, 2, 4 times
// its coordinates.
float FastNoiseLite::_fractal_2d(float p_x, float p_y) const {
	auto sample = [&](int32_t p_seed) {
		const float noise = _single_2d(p_seed, p_x, p_y);
		p_x *= _fractal_lacunarity;
		p_y *= _fractal_lacunarity;
		return noise;
	};
	// Passed as a named variable because _fractal() takes a non-const reference, which a temporary
	// could not bind to.
	return _fractal(sample);
}

// Does for three axes what _fractal_2d() does for two; all axes must be scaled together, or later
// octaves would be stretched.
float FastNoiseLite::_fractal_3d(float p_x, float p_y, float p_z) const {
	auto sample = [&](int32_t p_seed) {
		const float noise = _single_3d(p_seed, p_x, p_y, p_z);
		p_x *= _fractal_lacunarity;
		p_y *= _fractal_lacunarity;
		p_z *= _fractal_lacunarity;
		return noise;
	};
	return _fractal(sample);
}

// The offset is added before the frequency is applied, so it is measured in input units: x = 50
// with offset 100 and frequency 0.01 samples at 1.5. Only the x and y parts of the offset count
// here.
double FastNoiseLite::_standin_sample_2d(double p_x, double p_y) const {
	// The engine samples in single precision: the coordinates are narrowed as they arrive.
	float x = (float(p_x) + _offset.x) * _frequency;
	float y = (float(p_y) + _offset.y) * _frequency;
	// Keeps the lattice arithmetic defined; the engine gives no meaningful value there either.
	if (!std::isfinite(x) || !std::isfinite(y)) {
		return 0.0f;
	}
	// Happens once, before the octave loop. Perlin and value noise work on the plain square grid
	// and skip it.
	if (uses_simplex_lattice(_noise_type)) {
		skew_2d(x, y);
	}
	return _fractal_2d(x, y);
}

// Follows the 2D path with the z offset added, and likewise returns 0 when a scaled coordinate is
// infinite or NaN.
double FastNoiseLite::_standin_sample_3d(double p_x, double p_y, double p_z) const {
	float x = (float(p_x) + _offset.x) * _frequency;
	float y = (float(p_y) + _offset.y) * _frequency;
	float z = (float(p_z) + _offset.z) * _frequency;
	if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
		return 0.0f;
	}
	// The 3D simplex kernels expect a rotated lattice where the 2D ones expect a skewed one; x, y
	// and z are changed in place.
	if (uses_simplex_lattice(_noise_type)) {
		rotate_3d(x, y, z);
	}
	return _fractal_3d(x, y, z);
}

// The type is stored first, since the report reads the member rather than the argument.
void FastNoiseLite::set_noise_type(NoiseType p_type) {
	_noise_type = p_type;
	_report_unsupported();
	emit_changed();
}

// Nothing derived is cached from the seed, so the next sample simply uses it. The signal goes out
// even if the value is the same, as in the other setters of this class.
void FastNoiseLite::set_seed(int32_t p_seed) {
	_seed = p_seed;
	emit_changed();
}

void FastNoiseLite::set_frequency(double p_freq) {
	_frequency = p_freq;
	emit_changed();
}

void FastNoiseLite::set_offset(const Vector3 &p_offset) {
	_offset = p_offset;
	emit_changed();
}

void FastNoiseLite::set_fractal_type(FractalType p_type) {
	_fractal_type = p_type;
	emit_changed();
}

// The normalizing factor is refreshed before the signal, so a listener that samples at once gets
// correctly scaled noise.
void FastNoiseLite::set_fractal_octaves(int32_t p_octave_count) {
	_fractal_octaves = p_octave_count;
	_update_fractal_bounding();
	emit_changed();
}

// Affects only the coordinates of later octaves, not their amplitudes, so the normalizing factor
// stays valid.
void FastNoiseLite::set_fractal_lacunarity(double p_lacunarity) {
	_fractal_lacunarity = p_lacunarity;
	emit_changed();
}

// Gain shapes the amplitudes, hence the refresh of the normalizing factor before listeners are
// told.
void FastNoiseLite::set_fractal_gain(double p_gain) {
	_fractal_gain = p_gain;
	_update_fractal_bounding();
	emit_changed();
}

// Needs no new normalizing factor: with strength and weights between 0 and 1, the weighting can
// only lower amplitudes below those the factor was computed for.
void FastNoiseLite::set_fractal_weighted_strength(double p_weighted_strength) {
	_fractal_weighted_strength = p_weighted_strength;
	emit_changed();
}

// Read only by the ping-pong fractal; the other fractal types ignore it.
void FastNoiseLite::set_fractal_ping_pong_strength(double p_ping_pong_strength) {
	_fractal_ping_pong_strength = p_ping_pong_strength;
	emit_changed();
}

// The cellular settings are kept, copied and announced like the rest, but the sampling methods
// above do not read them, as cellular noise falls back to smooth simplex.
void FastNoiseLite::set_cellular_distance_function(CellularDistanceFunction p_func) {
	_cellular_distance_function = p_func;
	emit_changed();
}

void FastNoiseLite::set_cellular_jitter(double p_jitter) {
	_cellular_jitter = p_jitter;
	emit_changed();
}

void FastNoiseLite::set_cellular_return_type(CellularReturnType p_ret) {
	_cellular_return_type = p_ret;
	emit_changed();
}

// Switching the warp off also runs the report, which then concerns only the noise type. The warp
// settings below are stored but do not alter samples.
void FastNoiseLite::set_domain_warp_enabled(bool p_domain_warp_enabled) {
	_domain_warp_enabled = p_domain_warp_enabled;
	_report_unsupported();
	emit_changed();
}

void FastNoiseLite::set_domain_warp_type(DomainWarpType p_domain_warp_type) {
	_domain_warp_type = p_domain_warp_type;
	emit_changed();
}

void FastNoiseLite::set_domain_warp_amplitude(double p_domain_warp_amplitude) {
	_domain_warp_amplitude = p_domain_warp_amplitude;
	emit_changed();
}

void FastNoiseLite::set_domain_warp_frequency(double p_domain_warp_frequency) {
	_domain_warp_frequency = p_domain_warp_frequency;
	emit_changed();
}

void FastNoiseLite::set_domain_warp_fractal_type(DomainWarpFractalType p_domain_warp_fractal_type) {
	_domain_warp_fractal_type = p_domain_warp_fractal_type;
	emit_changed();
}

void FastNoiseLite::set_domain_warp_fractal_octaves(int32_t p_domain_warp_octave_count) {
	_domain_warp_fractal_octaves = p_domain_warp_octave_count;
	emit_changed();
}

void FastNoiseLite::set_domain_warp_fractal_lacunarity(double p_domain_warp_lacunarity) {
	_domain_warp_fractal_lacunarity = p_domain_warp_lacunarity;
	emit_changed();
}

void FastNoiseLite::set_domain_warp_fractal_gain(double p_domain_warp_gain) {
	_domain_warp_fractal_gain = p_domain_warp_gain;
	emit_changed();
}

// Copies the fields directly, so neither the change signals nor the reports of the setters run
// here. A new setting must be added to this list, or copies keep their own value. The cast
// requires p_source to be a FastNoiseLite.
void FastNoiseLite::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Noise::_standin_copy_from(p_source, p_subresources);
	const FastNoiseLite &source = static_cast<const FastNoiseLite &>(p_source);
	_noise_type = source._noise_type;
	_seed = source._seed;
	_frequency = source._frequency;
	_offset = source._offset;
	_fractal_type = source._fractal_type;
	_fractal_octaves = source._fractal_octaves;
	_fractal_lacunarity = source._fractal_lacunarity;
	_fractal_gain = source._fractal_gain;
	_fractal_weighted_strength = source._fractal_weighted_strength;
	_fractal_ping_pong_strength = source._fractal_ping_pong_strength;
	// Derived from the octave count and gain copied above, so taking it along keeps the three
	// consistent without recomputing.
	_fractal_bounding = source._fractal_bounding;
	_cellular_distance_function = source._cellular_distance_function;
	_cellular_jitter = source._cellular_jitter;
	_cellular_return_type = source._cellular_return_type;
	_domain_warp_enabled = source._domain_warp_enabled;
	_domain_warp_type = source._domain_warp_type;
	_domain_warp_amplitude = source._domain_warp_amplitude;
	_domain_warp_frequency = source._domain_warp_frequency;
	_domain_warp_fractal_type = source._domain_warp_fractal_type;
	_domain_warp_fractal_octaves = source._domain_warp_fractal_octaves;
	_domain_warp_fractal_lacunarity = source._domain_warp_fractal_lacunarity;
	_domain_warp_fractal_gain = source._domain_warp_fractal_gain;
}

// Exposes the accessors first and the properties after them, because each property refers to its
// setter and getter by name. A misspelled string compiles without complaint.
void FastNoiseLite::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_noise_type", "type"), &FastNoiseLite::set_noise_type);
	ClassDB::bind_method(D_METHOD("get_noise_type"), &FastNoiseLite::get_noise_type);
	ClassDB::bind_method(D_METHOD("set_seed", "seed"), &FastNoiseLite::set_seed);
	ClassDB::bind_method(D_METHOD("get_seed"), &FastNoiseLite::get_seed);
	ClassDB::bind_method(D_METHOD("set_frequency", "freq"), &FastNoiseLite::set_frequency);
	ClassDB::bind_method(D_METHOD("get_frequency"), &FastNoiseLite::get_frequency);
	ClassDB::bind_method(D_METHOD("set_offset", "offset"), &FastNoiseLite::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset"), &FastNoiseLite::get_offset);

	ClassDB::bind_method(D_METHOD("set_fractal_type", "type"), &FastNoiseLite::set_fractal_type);
	ClassDB::bind_method(D_METHOD("get_fractal_type"), &FastNoiseLite::get_fractal_type);
	ClassDB::bind_method(D_METHOD("set_fractal_octaves", "octave_count"), &FastNoiseLite::set_fractal_octaves);
	ClassDB::bind_method(D_METHOD("get_fractal_octaves"), &FastNoiseLite::get_fractal_octaves);
	ClassDB::bind_method(D_METHOD("set_fractal_lacunarity", "lacunarity"), &FastNoiseLite::set_fractal_lacunarity);
	ClassDB::bind_method(D_METHOD("get_fractal_lacunarity"), &FastNoiseLite::get_fractal_lacunarity);
	ClassDB::bind_method(D_METHOD("set_fractal_gain", "gain"), &FastNoiseLite::set_fractal_gain);
	ClassDB::bind_method(D_METHOD("get_fractal_gain"), &FastNoiseLite::get_fractal_gain);
	ClassDB::bind_method(D_METHOD("set_fractal_weighted_strength", "weighted_strength"), &FastNoiseLite::set_fractal_weighted_strength);
	ClassDB::bind_method(D_METHOD("get_fractal_weighted_strength"), &FastNoiseLite::get_fractal_weighted_strength);
	ClassDB::bind_method(D_METHOD("set_fractal_ping_pong_strength", "ping_pong_strength"), &FastNoiseLite::set_fractal_ping_pong_strength);
	ClassDB::bind_method(D_METHOD("get_fractal_ping_pong_strength"), &FastNoiseLite::get_fractal_ping_pong_strength);

	ClassDB::bind_method(D_METHOD("set_cellular_distance_function", "func"), &FastNoiseLite::set_cellular_distance_function);
	ClassDB::bind_method(D_METHOD("get_cellular_distance_function"), &FastNoiseLite::get_cellular_distance_function);
	ClassDB::bind_method(D_METHOD("set_cellular_jitter", "jitter"), &FastNoiseLite::set_cellular_jitter);
	ClassDB::bind_method(D_METHOD("get_cellular_jitter"), &FastNoiseLite::get_cellular_jitter);
	ClassDB::bind_method(D_METHOD("set_cellular_return_type", "ret"), &FastNoiseLite::set_cellular_return_type);
	ClassDB::bind_method(D_METHOD("get_cellular_return_type"), &FastNoiseLite::get_cellular_return_type);

	ClassDB::bind_method(D_METHOD("set_domain_warp_enabled", "domain_warp_enabled"), &FastNoiseLite::set_domain_warp_enabled);
	ClassDB::bind_method(D_METHOD("is_domain_warp_enabled"), &FastNoiseLite::is_domain_warp_enabled);
	ClassDB::bind_method(D_METHOD("set_domain_warp_type", "domain_warp_type"), &FastNoiseLite::set_domain_warp_type);
	ClassDB::bind_method(D_METHOD("get_domain_warp_type"), &FastNoiseLite::get_domain_warp_type);
	ClassDB::bind_method(D_METHOD("set_domain_warp_amplitude", "domain_warp_amplitude"), &FastNoiseLite::set_domain_warp_amplitude);
	ClassDB::bind_method(D_METHOD("get_domain_warp_amplitude"), &FastNoiseLite::get_domain_warp_amplitude);
	ClassDB::bind_method(D_METHOD("set_domain_warp_frequency", "domain_warp_frequency"), &FastNoiseLite::set_domain_warp_frequency);
	ClassDB::bind_method(D_METHOD("get_domain_warp_frequency"), &FastNoiseLite::get_domain_warp_frequency);
	ClassDB::bind_method(D_METHOD("set_domain_warp_fractal_type", "domain_warp_fractal_type"), &FastNoiseLite::set_domain_warp_fractal_type);
	ClassDB::bind_method(D_METHOD("get_domain_warp_fractal_type"), &FastNoiseLite::get_domain_warp_fractal_type);
	ClassDB::bind_method(D_METHOD("set_domain_warp_fractal_octaves", "domain_warp_octave_count"), &FastNoiseLite::set_domain_warp_fractal_octaves);
	ClassDB::bind_method(D_METHOD("get_domain_warp_fractal_octaves"), &FastNoiseLite::get_domain_warp_fractal_octaves);
	ClassDB::bind_method(D_METHOD("set_domain_warp_fractal_lacunarity", "domain_warp_lacunarity"), &FastNoiseLite::set_domain_warp_fractal_lacunarity);
	ClassDB::bind_method(D_METHOD("get_domain_warp_fractal_lacunarity"), &FastNoiseLite::get_domain_warp_fractal_lacunarity);
	ClassDB::bind_method(D_METHOD("set_domain_warp_fractal_gain", "domain_warp_gain"), &FastNoiseLite::set_domain_warp_fractal_gain);
	ClassDB::bind_method(D_METHOD("get_domain_warp_fractal_gain"), &FastNoiseLite::get_domain_warp_fractal_gain);

	// The labels stand for the values 0, 1, 2 and so on by position, so their order must follow
	// the numbers of NoiseType, not the order of the constants bound further down.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "noise_type", PROPERTY_HINT_ENUM, "Simplex,Simplex Smooth,Cellular,Perlin,Value Cubic,Value"), "set_noise_type", "get_noise_type");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "seed"), "set_seed", "get_seed");
	// or_greater and or_less let the inspector accept numbers beyond the stated range.
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "frequency", PROPERTY_HINT_RANGE, ".0001,1,.0001,or_greater,or_less"), "set_frequency", "get_frequency");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "offset", PROPERTY_HINT_RANGE, "-1000,1000,0.01,or_less,or_greater"), "set_offset", "get_offset");

	// The group covers the properties that follow and start with this prefix, so a new fractal
	// property belongs before the next ADD_GROUP.
	ADD_GROUP("Fractal", "fractal_");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "fractal_type", PROPERTY_HINT_ENUM, "None,FBM,Ridged,Ping-Pong"), "set_fractal_type", "get_fractal_type");
	// The limits 1 to 10 are an inspector hint; set_fractal_octaves() stores what it is given, and
	// each extra octave costs one more kernel call per sample.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "fractal_octaves", PROPERTY_HINT_RANGE, "1,10,1"), "set_fractal_octaves", "get_fractal_octaves");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "fractal_lacunarity"), "set_fractal_lacunarity", "get_fractal_lacunarity");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "fractal_gain"), "set_fractal_gain", "get_fractal_gain");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "fractal_weighted_strength", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_fractal_weighted_strength", "get_fractal_weighted_strength");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "fractal_ping_pong_strength"), "set_fractal_ping_pong_strength", "get_fractal_ping_pong_strength");

	ADD_GROUP("Cellular", "cellular_");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "cellular_distance_function", PROPERTY_HINT_ENUM, "Euclidean,Euclidean Squared,Manhattan,Hybrid"), "set_cellular_distance_function", "get_cellular_distance_function");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "cellular_jitter"), "set_cellular_jitter", "get_cellular_jitter");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "cellular_return_type", PROPERTY_HINT_ENUM, "Cell Value,Distance,Distance2,Distance2 Add,Distance2 Sub,Distance2 Mul,Distance2 Div"), "set_cellular_return_type", "get_cellular_return_type");

	ADD_GROUP("Domain Warp", "domain_warp_");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "domain_warp_enabled"), "set_domain_warp_enabled", "is_domain_warp_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "domain_warp_type", PROPERTY_HINT_ENUM, "Simplex,Simplex Reduced,Basic Grid"), "set_domain_warp_type", "get_domain_warp_type");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "domain_warp_amplitude"), "set_domain_warp_amplitude", "get_domain_warp_amplitude");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "domain_warp_frequency"), "set_domain_warp_frequency", "get_domain_warp_frequency");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "domain_warp_fractal_type", PROPERTY_HINT_ENUM, "None,Progressive,Independent"), "set_domain_warp_fractal_type", "get_domain_warp_fractal_type");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "domain_warp_fractal_octaves", PROPERTY_HINT_RANGE, "1,10,1"), "set_domain_warp_fractal_octaves", "get_domain_warp_fractal_octaves");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "domain_warp_fractal_lacunarity"), "set_domain_warp_fractal_lacunarity", "get_domain_warp_fractal_lacunarity");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "domain_warp_fractal_gain"), "set_domain_warp_fractal_gain", "get_domain_warp_fractal_gain");

	// Each constant is registered with its own value, so these lines may stand in any order;
	// scripts see only the names listed here.
	BIND_ENUM_CONSTANT(TYPE_VALUE);
	BIND_ENUM_CONSTANT(TYPE_VALUE_CUBIC);
	BIND_ENUM_CONSTANT(TYPE_PERLIN);
	BIND_ENUM_CONSTANT(TYPE_CELLULAR);
	BIND_ENUM_CONSTANT(TYPE_SIMPLEX);
	BIND_ENUM_CONSTANT(TYPE_SIMPLEX_SMOOTH);

	BIND_ENUM_CONSTANT(FRACTAL_NONE);
	BIND_ENUM_CONSTANT(FRACTAL_FBM);
	BIND_ENUM_CONSTANT(FRACTAL_RIDGED);
	BIND_ENUM_CONSTANT(FRACTAL_PING_PONG);

	BIND_ENUM_CONSTANT(DISTANCE_EUCLIDEAN);
	BIND_ENUM_CONSTANT(DISTANCE_EUCLIDEAN_SQUARED);
	BIND_ENUM_CONSTANT(DISTANCE_MANHATTAN);
	BIND_ENUM_CONSTANT(DISTANCE_HYBRID);

	BIND_ENUM_CONSTANT(RETURN_CELL_VALUE);
	BIND_ENUM_CONSTANT(RETURN_DISTANCE);
	BIND_ENUM_CONSTANT(RETURN_DISTANCE2);
	BIND_ENUM_CONSTANT(RETURN_DISTANCE2_ADD);
	BIND_ENUM_CONSTANT(RETURN_DISTANCE2_SUB);
	BIND_ENUM_CONSTANT(RETURN_DISTANCE2_MUL);
	BIND_ENUM_CONSTANT(RETURN_DISTANCE2_DIV);

	BIND_ENUM_CONSTANT(DOMAIN_WARP_SIMPLEX);
	BIND_ENUM_CONSTANT(DOMAIN_WARP_SIMPLEX_REDUCED);
	BIND_ENUM_CONSTANT(DOMAIN_WARP_BASIC_GRID);

	BIND_ENUM_CONSTANT(DOMAIN_WARP_FRACTAL_NONE);
	BIND_ENUM_CONSTANT(DOMAIN_WARP_FRACTAL_PROGRESSIVE);
	BIND_ENUM_CONSTANT(DOMAIN_WARP_FRACTAL_INDEPENDENT);
}

} // namespace godot
