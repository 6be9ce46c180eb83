/*
 * Offers static helpers for text output, and declares others for arithmetic, random numbers and
 * object lookup. Each output template takes one or more values that a Variant can be built from
 * and reduces them to a single String, which a private non-template function then receives. All of
 * them except printt do this through _concat and _join; printt puts its tab-separated text
 * together itself. The class holds no data.
 */
#pragma once

#include <godot_cpp/variant/variant.hpp>

namespace godot {

class UtilityFunctions {
	static String _join(const Variant **p_args, int p_count);
	// Taking the first argument apart from the pack makes a call without arguments a compile
	// error.
	template <class... Args>
	static String _concat(const Variant &p_arg1, const Args &...p_args) {
		// This array owns the converted values until the function returns, so the pointers passed
		// to _join are valid only during that call.
		Variant args[] = { p_arg1, Variant(p_args)... };
		// One slot more than the pack, for p_arg1: a call with three values has two in the pack
		// and fills three slots.
		const Variant *ptrs[sizeof...(Args) + 1];
		for (size_t i = 0; i < sizeof...(Args) + 1; i++) {
			ptrs[i] = &args[i];
		}
		return _join(ptrs, int(sizeof...(Args) + 1));
	}
	static void _print(const String &p_text);
	static void _print_rich(const String &p_text);
	static void _printerr(const String &p_text);
	static void _push_warning(const String &p_text);
	static void _push_error(const String &p_text);

public:
	template <class... Args>
	static void print(const Variant &p_arg1, const Args &...p_args) { _print(_concat(p_arg1, p_args...)); }
	template <class... Args>
	static void print_rich(const Variant &p_arg1, const Args &...p_args) { _print_rich(_concat(p_arg1, p_args...)); }
	template <class... Args>
	static void printerr(const Variant &p_arg1, const Args &...p_args) { _printerr(_concat(p_arg1, p_args...)); }
	// Defined below the class. It needs a separator between values, so it does not go through
	// _concat.
	template <class... Args>
	static void printt(const Variant &p_arg1, const Args &...p_args);
	template <class... Args>
	static void push_warning(const Variant &p_arg1, const Args &...p_args) { _push_warning(_concat(p_arg1, p_args...)); }
	template <class... Args>
	static void push_error(const Variant &p_arg1, const Args &...p_args) { _push_error(_concat(p_arg1, p_args...)); }
	// Builds the same text that print hands to _print, but returns it.
	template <class... Args>
	static String str(const Variant &p_arg1, const Args &...p_args) { return _concat(p_arg1, p_args...); }

	static bool is_instance_id_valid(int64_t p_id);
	static Variant clamp(const Variant &p_value, const Variant &p_min, const Variant &p_max);
	static double clampf(double p_value, double p_min, double p_max);
	static int64_t clampi(int64_t p_value, int64_t p_min, int64_t p_max);
	static Variant lerp(const Variant &p_from, const Variant &p_to, const Variant &p_weight);
	static double lerpf(double p_from, double p_to, double p_weight);
	static Variant min(const Variant &p_a, const Variant &p_b);
	static Variant max(const Variant &p_a, const Variant &p_b);
	static double minf(double p_a, double p_b);
	static double maxf(double p_a, double p_b);
	static int64_t mini(int64_t p_a, int64_t p_b);
	static int64_t maxi(int64_t p_a, int64_t p_b);
	static int64_t posmod(int64_t p_x, int64_t p_y);
	static double fposmod(double p_x, double p_y);
	static double fmod(double p_x, double p_y);
	static Variant snapped(const Variant &p_x, const Variant &p_step);
	static double snappedf(double p_x, double p_step);
	static double wrapf(double p_value, double p_min, double p_max);
	static int64_t wrapi(int64_t p_value, int64_t p_min, int64_t p_max);
	static double linear_to_db(double p_linear);
	static double db_to_linear(double p_db);
	static double deg_to_rad(double p_deg);
	static double rad_to_deg(double p_rad);
	static double smoothstep(double p_from, double p_to, double p_x);
	static double move_toward(double p_from, double p_to, double p_delta);
	static double absf(double p_x);
	static int64_t absi(int64_t p_x);
	static double signf(double p_x);
	static double sqrt(double p_x);
	static double sin(double p_x);
	static double cos(double p_x);
	static double floorf(double p_x);
	static double ceilf(double p_x);
	static double roundf(double p_x);
	static double randf();
	static int64_t randi();
	static double randf_range(double p_from, double p_to);
	static int64_t randi_range(int64_t p_from, int64_t p_to);
	static void randomize();
	static String type_string(int64_t p_type);
	static Object *instance_from_id(int64_t p_id);

	STANDIN_INTERNAL()
	static bool is_instance_valid(const Variant &p_instance);
	static int64_t typeof(const Variant &p_variant);
};

template <class... Args>
void UtilityFunctions::printt(const Variant &p_arg1, const Args &...p_args) {
	// The fold that follows runs from left to right, so the values keep their order. The tab is
	// added before each further value, never after the last: three values get two tabs between
	// them, and a single value gets none.
	String s = p_arg1.stringify();
	((s += String("\t") + Variant(p_args).stringify()), ...);
	_print(s);
}

} // namespace godot
