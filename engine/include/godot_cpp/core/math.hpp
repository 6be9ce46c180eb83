/*
 * Supplies scalar math in float and double: thin wrappers over the C library first, then
 * remainders, interpolation, tolerant comparison and wrapping built on them. The argument types
 * pick the precision, and mixing float and double in one call is ambiguous, so callers convert
 * first. Nothing here holds state. The later functions lean on the earlier ones: remap feeds
 * inverse_lerp into lerp, wrapf relies on floor and the approximate comparisons, and wrapi on
 * posmod, which is only declared here.
 */
#pragma once

#include <godot_cpp/core/defs.hpp>

#include <math.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

// This is a double literal, so the float functions cast it; otherwise their comparisons would be
// carried out in double.
#define CMP_EPSILON 0.00001
// Tolerance for squared quantities, 1e-10, so that a squared length can be tested without taking
// its root.
#define CMP_EPSILON2 (CMP_EPSILON * CMP_EPSILON)

// Unit-length checks (is_normalized) tolerate more rounding than CMP_EPSILON.
#define UNIT_EPSILON 0.001

#define Math_SQRT12 0.7071067811865475244008443621048490
#define Math_SQRT2 1.4142135623730950488016887242
#define Math_LN2 0.6931471805599453094172321215
#define Math_TAU 6.2831853071795864769252867666
#define Math_PI 3.1415926535897932384626433833
#define Math_E 2.7182818284590452353602874714
#define Math_INF INFINITY
#define Math_NAN NAN

namespace godot {
namespace Math {

// Each function has a float and a double overload; the float one calls the C library's float
// function so that single-precision results match the engine bit for bit.

inline float sin(float p_x) {
	return ::sinf(p_x);
}
inline double sin(double p_x) {
	// The leading :: is essential: a plain sin would find this function again and recurse without
	// end.
	return ::sin(p_x);
}
inline float cos(float p_x) {
	return ::cosf(p_x);
}
inline double cos(double p_x) {
	return ::cos(p_x);
}
inline float tan(float p_x) {
	return ::tanf(p_x);
}
inline double tan(double p_x) {
	return ::tan(p_x);
}
inline float sinh(float p_x) {
	return ::sinhf(p_x);
}
inline double sinh(double p_x) {
	return ::sinh(p_x);
}
inline float cosh(float p_x) {
	return ::coshf(p_x);
}
inline double cosh(double p_x) {
	return ::cosh(p_x);
}
inline float tanh(float p_x) {
	return ::tanhf(p_x);
}
inline double tanh(double p_x) {
	return ::tanh(p_x);
}

// Out-of-range input is clamped instead of giving NaN, as the engine does.
inline float asin(float p_x) {
	// NaN fails both comparisons and reaches asinf, so it still comes out as NaN.
	return p_x < -1.0f ? (float)(-Math_PI / 2) : (p_x > 1.0f ? (float)(Math_PI / 2) : ::asinf(p_x));
}
inline double asin(double p_x) {
	return p_x < -1.0 ? (-Math_PI / 2) : (p_x > 1.0 ? (Math_PI / 2) : ::asin(p_x));
}
inline float acos(float p_x) {
	// The limits are the other way round from asin because acos falls as its input rises: below -1
	// gives PI, above 1 gives 0.
	return p_x < -1.0f ? (float)Math_PI : (p_x > 1.0f ? 0.0f : ::acosf(p_x));
}
inline double acos(double p_x) {
	return p_x < -1.0 ? Math_PI : (p_x > 1.0 ? 0.0 : ::acos(p_x));
}

inline float atan(float p_x) {
	return ::atanf(p_x);
}
inline double atan(double p_x) {
	return ::atan(p_x);
}
inline float atan2(float p_y, float p_x) {
	// Taking y and x apart keeps the quadrant: atan2(1, -1) is 3/4 PI, while atan(1 / -1) would
	// give -PI/4.
	return ::atan2f(p_y, p_x);
}
inline double atan2(double p_y, double p_x) {
	return ::atan2(p_y, p_x);
}
inline float sqrt(float p_x) {
	return ::sqrtf(p_x);
}
inline double sqrt(double p_x) {
	return ::sqrt(p_x);
}
inline float pow(float p_x, float p_y) {
	return ::powf(p_x, p_y);
}
inline double pow(double p_x, double p_y) {
	return ::pow(p_x, p_y);
}
inline float exp(float p_x) {
	return ::expf(p_x);
}
inline double exp(double p_x) {
	return ::exp(p_x);
}
inline float log(float p_x) {
	return ::logf(p_x);
}
inline double log(double p_x) {
	return ::log(p_x);
}
inline float floor(float p_x) {
	// Rounds towards negative infinity, so -1.5 becomes -2 where a cast to int gives -1. wrapf,
	// fract and snapped depend on this for negative values.
	return ::floorf(p_x);
}
inline double floor(double p_x) {
	return ::floor(p_x);
}
inline float ceil(float p_x) {
	return ::ceilf(p_x);
}
inline double ceil(double p_x) {
	return ::ceil(p_x);
}
// Halves round away from zero: round(-2.5) is -3.
inline float round(float p_x) {
	return ::roundf(p_x);
}
inline double round(double p_x) {
	return ::round(p_x);
}
// The remainder has the sign of the dividend: fmod(-1, 3) is -1.
inline float fmod(float p_x, float p_y) {
	return ::fmodf(p_x, p_y);
}
inline double fmod(double p_x, double p_y) {
	return ::fmod(p_x, p_y);
}

inline bool is_nan(float p_x) {
	return std::isnan(p_x);
}
inline bool is_nan(double p_x) {
	return std::isnan(p_x);
}
inline bool is_inf(float p_x) {
	return std::isinf(p_x);
}
inline bool is_inf(double p_x) {
	return std::isinf(p_x);
}
inline bool is_finite(float p_x) {
	return std::isfinite(p_x);
}
inline bool is_finite(double p_x) {
	return std::isfinite(p_x);
}

inline float absf(float p_x) {
	return ::fabsf(p_x);
}
inline double absd(double p_x) {
	return ::fabs(p_x);
}
// Templates, as the binding layer declares them: the argument's own type, whatever it is.
template <typename T>
inline T abs(T p_x) {
	// std::abs has floating-point overloads; an int-only abs would turn 0.5 into 0. The lowest int
	// or int64_t has no positive counterpart and must not be passed.
	return std::abs(p_x);
}

// Zero for zero, otherwise -1 or +1 (NaN counts as positive, as in the engine).
template <typename T>
inline T sign(T p_x) {
	return p_x == T(0) ? T(0) : (p_x < T(0) ? T(-1) : T(1));
}

// One type for all three, as the binding layer declares it: mixed arguments are the caller's to convert.
template <typename T>
constexpr T clamp(T p_value, T p_min, T p_max) {
	// p_min must not exceed p_max, or the result depends on which test hits first. NaN fails both
	// tests and is returned unchanged.
	return p_value < p_min ? p_min : (p_value > p_max ? p_max : p_value);
}

// Non-negative remainder for a positive divisor, non-positive for a negative one; never -0.
inline float fposmod(float p_x, float p_y) {
	float value = Math::fmod(p_x, p_y);
	// fmod follows the dividend's sign, so a remainder whose sign differs from the divisor's is
	// moved by one divisor: for -1 and 3, -1 becomes 2; for 1 and -3, 1 becomes -2.
	if ((value < 0.0f && p_y > 0.0f) || (value > 0.0f && p_y < 0.0f)) {
		value += p_y;
	}
	// Adding positive zero turns -0 into +0 and changes no other value; fmod(-3, 3) gives such a
	// -0.
	value += 0.0f;
	return value;
}
inline double fposmod(double p_x, double p_y) {
	double value = Math::fmod(p_x, p_y);
	if ((value < 0.0 && p_y > 0.0) || (value > 0.0 && p_y < 0.0)) {
		value += p_y;
	}
	value += 0.0;
	return value;
}
inline float fposmodp(float p_x, float p_y) {
	float value = Math::fmod(p_x, p_y);
	// Only the remainder's sign is tested, so the divisor must be positive: -1 and 3 give 2, but
	// -1 and -3 would give -4.
	if (value < 0.0f) {
		value += p_y;
	}
	value += 0.0f;
	return value;
}
inline double fposmodp(double p_x, double p_y) {
	double value = Math::fmod(p_x, p_y);
	if (value < 0.0) {
		value += p_y;
	}
	value += 0.0;
	return value;
}

// Out of line: a zero divisor is an error the engine reports (and 0), not a crash.
int64_t posmod(int64_t p_x, int64_t p_y);

inline float deg_to_rad(float p_y) {
	// The factor is worked out in double and rounded to float once, which keeps the multiplication
	// itself in float.
	return p_y * (float)(Math_PI / 180.0);
}
inline double deg_to_rad(double p_y) {
	return p_y * (Math_PI / 180.0);
}
inline float rad_to_deg(float p_y) {
	return p_y * (float)(180.0 / Math_PI);
}
inline double rad_to_deg(double p_y) {
	return p_y * (180.0 / Math_PI);
}

inline float lerp(float p_from, float p_to, float p_weight) {
	// The weight is not clamped: from 10 to 20, 0.25 gives 12.5 and 1.5 extrapolates to 25.
	return p_from + (p_to - p_from) * p_weight;
}
inline double lerp(double p_from, double p_to, double p_weight) {
	return p_from + (p_to - p_from) * p_weight;
}
inline float inverse_lerp(float p_from, float p_to, float p_value) {
	// Equal ends divide by zero and give an infinity or NaN, which remap passes on.
	return (p_value - p_from) / (p_to - p_from);
}
inline double inverse_lerp(double p_from, double p_to, double p_value) {
	return (p_value - p_from) / (p_to - p_from);
}
inline float remap(float p_value, float p_istart, float p_istop, float p_ostart, float p_ostop) {
	// With input range 0 to 10 and output range 100 to 200, 5 becomes weight 0.5 and then 150.
	// Values outside the input range extrapolate.
	return Math::lerp(p_ostart, p_ostop, Math::inverse_lerp(p_istart, p_istop, p_value));
}
inline double remap(double p_value, double p_istart, double p_istop, double p_ostart, double p_ostop) {
	return Math::lerp(p_ostart, p_ostop, Math::inverse_lerp(p_istart, p_istop, p_value));
}

// Shortest way round: lerp_angle(0.1, TAU - 0.1, 0.5) passes through 0, not through PI.
inline float lerp_angle(float p_from, float p_to, float p_weight) {
	float difference = Math::fmod(p_to - p_from, (float)Math_TAU);
	// Doubling and wrapping again folds the difference into a half turn either way. From 0.1 to
	// TAU - 0.1 the difference is TAU - 0.2, and the distance becomes (TAU - 0.4) - (TAU - 0.2) =
	// -0.2. The result is not wrapped, so weight 1 gives -0.1 here, the same direction as TAU -
	// 0.1.
	float distance = Math::fmod(2.0f * difference, (float)Math_TAU) - difference;
	return p_from + distance * p_weight;
}
inline double lerp_angle(double p_from, double p_to, double p_weight) {
	double difference = Math::fmod(p_to - p_from, Math_TAU);
	double distance = Math::fmod(2.0 * difference, Math_TAU) - difference;
	return p_from + distance * p_weight;
}

inline float cubic_interpolate(float p_from, float p_to, float p_pre, float p_post, float p_weight) {
	// The curve meets p_from at weight 0 and p_to at weight 1. Its slope at p_from is (p_to -
	// p_pre) / 2, so neighbouring segments join smoothly. Note the argument order: both ends come
	// before the outer points.
	return 0.5f * ((p_from * 2.0f) + (-p_pre + p_to) * p_weight + (2.0f * p_pre - 5.0f * p_from + 4.0f * p_to - p_post) * (p_weight * p_weight) + (-p_pre + 3.0f * p_from - 3.0f * p_to + p_post) * (p_weight * p_weight * p_weight));
}
inline double cubic_interpolate(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
	return 0.5 * ((p_from * 2.0) + (-p_pre + p_to) * p_weight + (2.0 * p_pre - 5.0 * p_from + 4.0 * p_to - p_post) * (p_weight * p_weight) + (-p_pre + 3.0 * p_from - 3.0 * p_to + p_post) * (p_weight * p_weight * p_weight));
}

inline float bezier_interpolate(float p_start, float p_control_1, float p_control_2, float p_end, float p_t) {
	float omt = 1.0f - p_t;
	float omt2 = omt * omt;
	float omt3 = omt2 * omt;
	float t2 = p_t * p_t;
	float t3 = t2 * p_t;
	// The four weights add up to 1; at p_t 0.5 they are 1/8, 3/8, 3/8 and 1/8. The curve starts
	// and ends on the end points, and the controls only pull it.
	return p_start * omt3 + p_control_1 * omt2 * p_t * 3.0f + p_control_2 * omt * t2 * 3.0f + p_end * t3;
}
inline double bezier_interpolate(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
	double omt = 1.0 - p_t;
	double omt2 = omt * omt;
	double omt3 = omt2 * omt;
	double t2 = p_t * p_t;
	double t3 = t2 * p_t;
	return p_start * omt3 + p_control_1 * omt2 * p_t * 3.0 + p_control_2 * omt * t2 * 3.0 + p_end * t3;
}

inline bool is_equal_approx(float p_a, float p_b) {
	if (p_a == p_b) {
		return true; // Also catches equal infinities.
	}
	// The tolerance grows with p_a alone: at 1000 it is 0.01. The floor below keeps it from
	// shrinking to nothing when p_a is near zero.
	float tolerance = (float)CMP_EPSILON * Math::abs(p_a);
	if (tolerance < (float)CMP_EPSILON) {
		tolerance = (float)CMP_EPSILON;
	}
	return Math::abs(p_a - p_b) < tolerance;
}
inline bool is_equal_approx(double p_a, double p_b) {
	if (p_a == p_b) {
		return true;
	}
	double tolerance = CMP_EPSILON * Math::abs(p_a);
	if (tolerance < CMP_EPSILON) {
		tolerance = CMP_EPSILON;
	}
	return Math::abs(p_a - p_b) < tolerance;
}
inline bool is_equal_approx(float p_a, float p_b, float p_tolerance) {
	if (p_a == p_b) {
		return true;
	}
	// The tolerance is absolute and the test strict, so a tolerance of 0 accepts only the exact
	// equality caught above.
	return Math::abs(p_a - p_b) < p_tolerance;
}
inline bool is_equal_approx(double p_a, double p_b, double p_tolerance) {
	if (p_a == p_b) {
		return true;
	}
	return Math::abs(p_a - p_b) < p_tolerance;
}
inline bool is_zero_approx(float p_x) {
	return Math::abs(p_x) < (float)CMP_EPSILON;
}
inline bool is_zero_approx(double p_x) {
	return Math::abs(p_x) < CMP_EPSILON;
}

inline float smoothstep(float p_from, float p_to, float p_s) {
	if (Math::is_equal_approx(p_from, p_to)) {
		return p_from;
	}
	// Clamping holds the result at 0 or 1 beyond the edges. From 0 to 10, p_s 2.5 gives s = 0.25
	// and a result of 0.15625.
	float s = Math::clamp((p_s - p_from) / (p_to - p_from), 0.0f, 1.0f);
	return s * s * (3.0f - 2.0f * s);
}
inline double smoothstep(double p_from, double p_to, double p_s) {
	if (Math::is_equal_approx(p_from, p_to)) {
		return p_from;
	}
	double s = Math::clamp((p_s - p_from) / (p_to - p_from), 0.0, 1.0);
	return s * s * (3.0 - 2.0 * s);
}

inline float move_toward(float p_from, float p_to, float p_delta) {
	// The first test stops overshoot: from 9 to 10 by 3 gives 10, while from 0 to 10 by 3 gives 3.
	// A negative delta moves away from the target.
	return Math::abs(p_to - p_from) <= p_delta ? p_to : p_from + Math::sign(p_to - p_from) * p_delta;
}
inline double move_toward(double p_from, double p_to, double p_delta) {
	return Math::abs(p_to - p_from) <= p_delta ? p_to : p_from + Math::sign(p_to - p_from) * p_delta;
}

// Nearest multiple of the step, halves rounding up; a zero step leaves the value alone.
inline float snapped(float p_value, float p_step) {
	if (p_step != 0.0f) {
		// With step 5, 7 gives floor(1.9) * 5 = 5 and 7.5 gives 10, while -7.5 goes up to -5.
		p_value = Math::floor(p_value / p_step + 0.5f) * p_step;
	}
	return p_value;
}
inline double snapped(double p_value, double p_step) {
	if (p_step != 0.0) {
		p_value = Math::floor(p_value / p_step + 0.5) * p_step;
	}
	return p_value;
}

// Wraps into [min, max); an empty range gives min.
inline float wrapf(float p_value, float p_min, float p_max) {
	float range = p_max - p_min;
	if (Math::is_zero_approx(range)) {
		return p_min;
	}
	// Subtracts whole ranges: in 0 to 360, 370 loses one and gives 10, while -10 has a floor of -1
	// and gives 350.
	float result = p_value - (range * Math::floor((p_value - p_min) / range));
	// Rounding can land the result on p_max, which is outside the range. The tolerance also
	// catches values just below it: in 0 to 360, 359.999 becomes 0.
	if (Math::is_equal_approx(result, p_max)) {
		return p_min;
	}
	return result;
}
inline double wrapf(double p_value, double p_min, double p_max) {
	double range = p_max - p_min;
	if (Math::is_zero_approx(range)) {
		return p_min;
	}
	double result = p_value - (range * Math::floor((p_value - p_min) / range));
	if (Math::is_equal_approx(result, p_max)) {
		return p_min;
	}
	return result;
}
inline int64_t wrapi(int64_t p_value, int64_t p_min, int64_t p_max) {
	int64_t range = p_max - p_min;
	// The empty range is answered here because posmod would report a zero divisor as an error.
	return range == 0 ? p_min : p_min + Math::posmod(p_value - p_min, range);
}

inline float fract(float p_value) {
	return p_value - Math::floor(p_value);
}
inline double fract(double p_value) {
	return p_value - Math::floor(p_value);
}
inline float pingpong(float p_value, float p_length) {
	// Runs up and down with a period of twice the length. For length 3 and value 4, fract(1/6) * 6
	// is 1, and abs(1 - 3) gives 2, one step back from the peak. A zero length skips the division
	// and gives 0.
	return (p_length != 0.0f) ? Math::abs(Math::fract((p_value - p_length) / (p_length * 2.0f)) * p_length * 2.0f - p_length) : 0.0f;
}
inline double pingpong(double p_value, double p_length) {
	return (p_length != 0.0) ? Math::abs(Math::fract((p_value - p_length) / (p_length * 2.0)) * p_length * 2.0 - p_length) : 0.0;
}

} // namespace Math
} // namespace godot
