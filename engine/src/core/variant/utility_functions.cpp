/*
 * Implements global helper functions: text output, object lookup by id, and arithmetic on
 * variants, doubles and 64-bit integers. Printing turns text into UTF-8 and hands it to the output
 * layer, while warnings and errors go through a shared report call. The numeric helpers keep no
 * state and depend only on their arguments; the Variant versions compare or dispatch on the
 * runtime type, and the suffixed ones work on a fixed type.
 */
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include "core/output.hpp"

#include <cmath>
#include <cstdlib>

namespace godot {

// Arguments are joined with no separator, so "a" and 1 give "a1"; a count of zero gives an empty
// string.
String UtilityFunctions::_join(const Variant **p_args, int p_count) {
	String s;
	for (int i = 0; i < p_count; i++) {
		s += p_args[i]->stringify();
	}
	return s;
}

void UtilityFunctions::_print(const String &p_text) {
	// The UTF-8 buffer is a temporary that lives until the end of this statement, so its pointer
	// must not be kept in a variable for later use.
	standin::write_out(std::string(p_text.utf8().get_data()) + "\n");
}

void UtilityFunctions::_print_rich(const String &p_text) {
	standin::write_out(std::string(p_text.utf8().get_data()) + "\n");
}

void UtilityFunctions::_printerr(const String &p_text) {
	standin::write_err(std::string(p_text.utf8().get_data()) + "\n");
}

void UtilityFunctions::_push_warning(const String &p_text) {
	standin::report(p_text.utf8().get_data(), "push_warning", "core/variant/variant_utility.cpp", 1118, true);
}

void UtilityFunctions::_push_error(const String &p_text) {
	standin::report(p_text.utf8().get_data(), "push_error", "core/variant/variant_utility.cpp", 1094, false);
}

bool UtilityFunctions::is_instance_valid(const Variant &p_instance) {
	// The type is checked before the conversion, so numbers, strings and nil are simply not valid
	// instances.
	if (p_instance.get_type() != Variant::OBJECT) {
		return false;
	}
	return p_instance.operator Object *() != nullptr;
}

bool UtilityFunctions::is_instance_id_valid(int64_t p_id) {
	// The cast keeps the bit pattern, so ids with the top bit set, which look negative as int64_t,
	// still find their object.
	return ObjectDB::get_instance(uint64_t(p_id)) != nullptr;
}

Object *UtilityFunctions::instance_from_id(int64_t p_id) {
	return ObjectDB::get_instance(uint64_t(p_id));
}

// Returns one of the arguments unchanged, type included: clamping 5 to 0 and 3.0 gives the float
// 3.0. The lower bound is tested first.
Variant UtilityFunctions::clamp(const Variant &p_value, const Variant &p_min, const Variant &p_max) {
	if (p_value < p_min) {
		return p_min;
	}
	if (p_max < p_value) {
		return p_max;
	}
	return p_value;
}

double UtilityFunctions::clampf(double p_value, double p_min, double p_max) {
	return p_value < p_min ? p_min : (p_value > p_max ? p_max : p_value);
}

int64_t UtilityFunctions::clampi(int64_t p_value, int64_t p_min, int64_t p_max) {
	return p_value < p_min ? p_min : (p_value > p_max ? p_max : p_value);
}

Variant UtilityFunctions::lerp(const Variant &p_from, const Variant &p_to, const Variant &p_weight) {
	double w = p_weight;
	// The type of p_from alone picks the branch and p_to is converted to match. Integers take the
	// default branch and can give fractions: 1 to 2 at 0.5 is 1.5. The weight is not clamped, so
	// values outside 0 to 1 extrapolate.
	switch (p_from.get_type()) {
		case Variant::VECTOR2:
			return Vector2(p_from).lerp(Vector2(p_to), real_t(w));
		case Variant::VECTOR3:
			return Vector3(p_from).lerp(Vector3(p_to), real_t(w));
		case Variant::COLOR:
			return Color(p_from).lerp(Color(p_to), float(w));
		default:
			return lerpf(double(p_from), double(p_to), w);
	}
}

double UtilityFunctions::lerpf(double p_from, double p_to, double p_weight) {
	return p_from + (p_to - p_from) * p_weight;
}

Variant UtilityFunctions::min(const Variant &p_a, const Variant &p_b) {
	// Ties return p_a, here and in max(), which shows when equal values differ in type: 1 and 1.0
	// give the integer 1.
	return p_b < p_a ? p_b : p_a;
}

Variant UtilityFunctions::max(const Variant &p_a, const Variant &p_b) {
	return p_a < p_b ? p_b : p_a;
}

double UtilityFunctions::minf(double p_a, double p_b) {
	return p_a < p_b ? p_a : p_b;
}

double UtilityFunctions::maxf(double p_a, double p_b) {
	return p_a > p_b ? p_a : p_b;
}

int64_t UtilityFunctions::mini(int64_t p_a, int64_t p_b) {
	return p_a < p_b ? p_a : p_b;
}

int64_t UtilityFunctions::maxi(int64_t p_a, int64_t p_b) {
	return p_a > p_b ? p_a : p_b;
}

int64_t UtilityFunctions::posmod(int64_t p_x, int64_t p_y) {
	ERR_FAIL_COND_V_MSG(p_y == 0, 0, "Division by zero in posmod is undefined. Returning 0 as fallback.");
	int64_t value = p_x % p_y;
	// The % operator takes the sign of the dividend; this moves the result to the sign of the
	// divisor: -7 and 3 give -1, then 2, while 7 and -3 give 1, then -2.
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	return value;
}

double UtilityFunctions::fposmod(double p_x, double p_y) {
	// A zero divisor gives NaN, which fails both comparisons below and is returned as it is.
	double value = std::fmod(p_x, p_y);
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	return value;
}

double UtilityFunctions::fmod(double p_x, double p_y) {
	return std::fmod(p_x, p_y);
}

Variant UtilityFunctions::snapped(const Variant &p_x, const Variant &p_step) {
	if (p_x.get_type() == Variant::INT && p_step.get_type() == Variant::INT) {
		int64_t step = p_step;
		if (step == 0) {
			return p_x;
		}
		// Adding 0.5 before the floor rounds to the nearest step with halves going up: for step 5,
		// 7 gives 5 and 8 gives 10, while -5 with step 10 gives 0.
		return int64_t(std::floor(double(int64_t(p_x)) / double(step) + 0.5) * double(step));
	}
	return snappedf(double(p_x), double(p_step));
}

double UtilityFunctions::snappedf(double p_x, double p_step) {
	if (p_step != 0) {
		return std::floor(p_x / p_step + 0.5) * p_step;
	}
	return p_x;
}

double UtilityFunctions::wrapf(double p_value, double p_min, double p_max) {
	double range = p_max - p_min;
	// Guards the division below against an empty range.
	if (std::fabs(range) < 1e-5) {
		return p_min;
	}
	// Subtracts whole ranges: 370 in 0 to 360 gives 10, and -10 has floor -1, so it gives 350.
	double result = p_value - (range * std::floor((p_value - p_min) / range));
	// The upper bound is exclusive, so a result that rounding leaves at or next to p_max folds
	// back to p_min.
	if (std::fabs(result - p_max) < 1e-5) {
		return p_min;
	}
	return result;
}

int64_t UtilityFunctions::wrapi(int64_t p_value, int64_t p_min, int64_t p_max) {
	int64_t range = p_max - p_min;
	// The first % can be negative, so range is added and % applied again: -1 in 0 to 3 goes -1, 2,
	// 2, and 1 goes 1, 4, 1.
	return range == 0 ? p_min : p_min + ((((p_value - p_min) % range) + range) % range);
}

double UtilityFunctions::linear_to_db(double p_linear) {
	// An input of 10 gives 2.302585 * 8.685890 = 20, and 0 gives negative infinity. The factor in
	// db_to_linear() is the reciprocal, so the two must change together.
	return std::log(p_linear) * 8.6858896380650365530225783783321;
}

double UtilityFunctions::db_to_linear(double p_db) {
	return std::exp(p_db * 0.11512925464970228420089957273422);
}

double UtilityFunctions::deg_to_rad(double p_deg) {
	return p_deg * (Math_PI / 180.0);
}

double UtilityFunctions::rad_to_deg(double p_rad) {
	return p_rad * (180.0 / Math_PI);
}

double UtilityFunctions::smoothstep(double p_from, double p_to, double p_x) {
	// Equal edges would divide by zero below, so they act as a hard step at p_from.
	if (p_from == p_to) {
		return p_x < p_from ? 0.0 : 1.0;
	}
	double s = clampf((p_x - p_from) / (p_to - p_from), 0.0, 1.0);
	// From 0 to 10, an input of 2.5 gives s = 0.25 and 0.0625 * 2.5 = 0.15625; the slope is zero
	// at both ends.
	return s * s * (3.0 - 2.0 * s);
}

double UtilityFunctions::move_toward(double p_from, double p_to, double p_delta) {
	// The last step lands exactly on the target instead of passing it: with delta 3 toward 10, 0
	// gives 3 and 8 gives 10.
	return std::fabs(p_to - p_from) <= p_delta ? p_to : p_from + (p_to > p_from ? p_delta : -p_delta);
}

double UtilityFunctions::absf(double p_x) {
	return std::fabs(p_x);
}

int64_t UtilityFunctions::absi(int64_t p_x) {
	return p_x < 0 ? -p_x : p_x;
}

double UtilityFunctions::signf(double p_x) {
	return p_x > 0 ? 1.0 : (p_x < 0 ? -1.0 : 0.0);
}

double UtilityFunctions::sqrt(double p_x) {
	return std::sqrt(p_x);
}

double UtilityFunctions::sin(double p_x) {
	return std::sin(p_x);
}

double UtilityFunctions::cos(double p_x) {
	return std::cos(p_x);
}

double UtilityFunctions::floorf(double p_x) {
	return std::floor(p_x);
}

double UtilityFunctions::ceilf(double p_x) {
	return std::ceil(p_x);
}

double UtilityFunctions::roundf(double p_x) {
	// Halves go away from zero, unlike snappedf(): -2.5 gives -3 here but -2 there with step 1.
	return std::round(p_x);
}

double UtilityFunctions::randf() {
	STANDIN_NOT_IMPLEMENTED("the engine's global random generator");
	return 0.0;
}

int64_t UtilityFunctions::randi() {
	STANDIN_NOT_IMPLEMENTED("the engine's global random generator");
	return 0;
}

double UtilityFunctions::randf_range(double p_from, double) {
	STANDIN_NOT_IMPLEMENTED("the engine's global random generator");
	return p_from;
}

int64_t UtilityFunctions::randi_range(int64_t p_from, int64_t) {
	STANDIN_NOT_IMPLEMENTED("the engine's global random generator");
	return p_from;
}

void UtilityFunctions::randomize() {
	STANDIN_NOT_IMPLEMENTED("the engine's global random generator");
}

String UtilityFunctions::type_string(int64_t p_type) {
	// Takes the same numbering that typeof() returns, so the result of one can be passed to the
	// other.
	return Variant::get_type_name(Variant::Type(p_type));
}

int64_t UtilityFunctions::typeof(const Variant &p_variant) {
	return int64_t(p_variant.get_type());
}

} // namespace godot
