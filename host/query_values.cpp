/*
 * Carries values between JSON text and the engine's Variant in both directions. On the way in,
 * adapt_argument and integer_argument fit one parsed argument to the type or range a parameter
 * takes, and hand back the value as it was where they have nothing to change. On the way out,
 * to_json starts the recursive write, which picks a form by Variant type and builds the text from
 * number_text, number_list, packed_list and json_quote. The functions keep no state between calls.
 */
#include "query_values.hpp"

#include "numbers.hpp"

#include <godot_cpp/classes/object.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace godot;

namespace host {

namespace {

// Deeper values are written as null.
constexpr int MAX_DEPTH = 128;

// The shortest text that reads back as the same number; values that are exactly a float (most of the
// game's numbers) are written as that float, so 0.8f shows as 0.8.
std::string number_text(double p_value) {
	// JSON has no form for infinity or NaN.
	if (!std::isfinite(p_value)) {
		return "null";
	}
	// Below 1e15 a whole double is exact, so "%.0f" prints all its digits and no exponent:
	// 100000.0 gives "100000", where "%g" with one digit would give "1e+05". Negative zero is
	// written as plain "0".
	if (p_value == std::floor(p_value) && std::fabs(p_value) < 1e15) {
		char buffer[32];
		snprintf(buffer, sizeof(buffer), "%.0f", p_value);
		return std::string(buffer) == "-0" ? "0" : buffer;
	}
	// 0.8f widened to double is 0.800000011920929. Compared as a float, the text "0.8" already
	// matches it; compared as a double it would need all the digits.
	const bool is_float = double(float(p_value)) == p_value;
	char buffer[40];
	// Tries one significant digit, then two, and stops at the first text that reads back equal. 17
	// digits are enough for any double, so the last try is right even when the loop runs out.
	for (int precision = 1; precision <= 17; precision++) {
		snprintf(buffer, sizeof(buffer), "%.*g", precision, p_value);
		if (is_float ? std::strtof(buffer, nullptr) == float(p_value) : std::strtod(buffer, nullptr) == p_value) {
			break;
		}
	}
	return buffer;
}

std::string number_list(std::initializer_list<double> p_values) {
	std::string out = "[";
	for (double v : p_values) {
		// Past the opening bracket there is already an element, as number_text never returns an
		// empty text.
		if (out.size() > 1) {
			out += ", ";
		}
		out += number_text(v);
	}
	return out + "]";
}

// The buffer made by utf8() lives until the end of this statement, so its bytes must be copied
// here and not kept as a pointer. The copy ends at the first NUL.
std::string host_json_to_utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

// p_element turns one element into finished JSON text, so strings have to come back from it
// already quoted.
template <class A, class F>
std::string packed_list(const A &p_array, F p_element) {
	std::string out = "[";
	for (int64_t i = 0; i < p_array.size(); i++) {
		if (i > 0) {
			out += ", ";
		}
		out += p_element(p_array[i]);
	}
	return out + "]";
}

std::string write(const Variant &p_value, int p_depth) {
	// Arrays and dictionaries can hold themselves, and this limit is what ends the recursion then.
	// The outermost value has depth 0, so 128 is still written and 129 becomes null.
	if (p_depth > MAX_DEPTH) {
		return "null";
	}
	switch (p_value.get_type()) {
		case Variant::NIL:
			return "null";
		case Variant::BOOL:
			return bool(p_value) ? "true" : "false";
		case Variant::INT:
			return std::to_string(int64_t(p_value));
		case Variant::FLOAT:
			return number_text(double(p_value));
		case Variant::STRING:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
			return json_quote(host_json_to_utf8(String(p_value)));
		case Variant::VECTOR2: {
			Vector2 v = p_value;
			return number_list({ v.x, v.y });
		}
		case Variant::VECTOR2I: {
			Vector2i v = p_value;
			return number_list({ double(v.x), double(v.y) });
		}
		case Variant::VECTOR3: {
			Vector3 v = p_value;
			return number_list({ v.x, v.y, v.z });
		}
		case Variant::VECTOR3I: {
			Vector3i v = p_value;
			return number_list({ double(v.x), double(v.y), double(v.z) });
		}
		case Variant::VECTOR4: {
			Vector4 v = p_value;
			return number_list({ v.x, v.y, v.z, v.w });
		}
		case Variant::VECTOR4I: {
			Vector4i v = p_value;
			return number_list({ double(v.x), double(v.y), double(v.z), double(v.w) });
		}
		case Variant::COLOR: {
			Color c = p_value;
			return number_list({ c.r, c.g, c.b, c.a });
		}
		case Variant::QUATERNION: {
			Quaternion q = p_value;
			return number_list({ q.x, q.y, q.z, q.w });
		}
		case Variant::PLANE: {
			Plane p = p_value;
			return number_list({ p.normal.x, p.normal.y, p.normal.z, p.d });
		}
		case Variant::RECT2: {
			Rect2 r = p_value;
			return number_list({ r.position.x, r.position.y, r.size.x, r.size.y });
		}
		case Variant::AABB: {
			godot::AABB b = p_value;
			return number_list({ b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z });
		}
		case Variant::BASIS: {
			Basis b = p_value;
			// Written row by row: the identity gives [[1, 0, 0], [0, 1, 0], [0, 0, 1]].
			return "[" + number_list({ b.rows[0].x, b.rows[0].y, b.rows[0].z }) + ", " + number_list({ b.rows[1].x, b.rows[1].y, b.rows[1].z }) + ", " + number_list({ b.rows[2].x, b.rows[2].y, b.rows[2].z }) + "]";
		}
		case Variant::TRANSFORM3D: {
			Transform3D t = p_value;
			return "{\"basis\": " + write(Variant(t.basis), p_depth + 1) + ", \"origin\": " + write(Variant(t.origin), p_depth + 1) + "}";
		}
		case Variant::OBJECT: {
			Object *object = p_value;
			return object ? json_quote(host_json_to_utf8(object->get_class())) : "null";
		}
		case Variant::ARRAY: {
			Array a = p_value;
			std::string out = "[";
			for (int64_t i = 0; i < a.size(); i++) {
				if (i > 0) {
					out += ", ";
				}
				out += write(a[i], p_depth + 1);
			}
			return out + "]";
		}
		case Variant::DICTIONARY: {
			Dictionary d = p_value;
			Array keys = d.keys();
			std::string out = "{";
			for (int64_t i = 0; i < keys.size(); i++) {
				if (i > 0) {
					out += ", ";
				}
				// JSON keys must be strings, so a key of another type is written as its text: {1:
				// 2} becomes {"1": 2}. The value is looked up with the original key, not with that
				// text.
				out += json_quote(host_json_to_utf8(String(keys[i]))) + ": " + write(d[keys[i]], p_depth + 1);
			}
			return out + "}";
		}
		case Variant::PACKED_BYTE_ARRAY:
			return packed_list(PackedByteArray(p_value), [](uint8_t v) { return std::to_string(v); });
		case Variant::PACKED_INT32_ARRAY:
			return packed_list(PackedInt32Array(p_value), [](int32_t v) { return std::to_string(v); });
		case Variant::PACKED_INT64_ARRAY:
			return packed_list(PackedInt64Array(p_value), [](int64_t v) { return std::to_string(v); });
		case Variant::PACKED_FLOAT32_ARRAY:
			return packed_list(PackedFloat32Array(p_value), [](float v) { return number_text(v); });
		case Variant::PACKED_FLOAT64_ARRAY:
			return packed_list(PackedFloat64Array(p_value), [](double v) { return number_text(v); });
		case Variant::PACKED_STRING_ARRAY:
			return packed_list(PackedStringArray(p_value), [](const String &v) { return json_quote(host_json_to_utf8(v)); });
		case Variant::PACKED_VECTOR2_ARRAY:
			return packed_list(PackedVector2Array(p_value), [](const Vector2 &v) { return number_list({ v.x, v.y }); });
		case Variant::PACKED_VECTOR3_ARRAY:
			return packed_list(PackedVector3Array(p_value), [](const Vector3 &v) { return number_list({ v.x, v.y, v.z }); });
		case Variant::PACKED_COLOR_ARRAY:
			return packed_list(PackedColorArray(p_value), [](const Color &v) { return number_list({ v.r, v.g, v.b, v.a }); });
		// Types with no case above are written as the engine's own text for them, in quotes, so
		// the output stays valid JSON.
		default:
			return json_quote(host_json_to_utf8(p_value.stringify()));
	}
}

} // namespace

Variant adapt_argument(const Variant &p_value, Variant::Type p_wanted) {
	if (p_value.get_type() != Variant::ARRAY) {
		return p_value;
	}
	Array a = p_value;
	std::vector<real_t> n;
	for (int64_t i = 0; i < a.size(); i++) {
		Variant::Type t = a[i].get_type();
		// One element that is no number sends the whole array back untouched. An empty array
		// passes this loop but fits none of the lengths below, so it too comes back as it was.
		if (t != Variant::FLOAT && t != Variant::INT) {
			return p_value;
		}
		const double d = double(a[i]);
		const double limit = double(std::numeric_limits<real_t>::max());
		// Converting a double beyond real_t's range is undefined in C++, so such a number is made
		// infinite by hand. With a float real_t, 1e300 becomes infinity.
		n.push_back(d > limit ? std::numeric_limits<real_t>::infinity() : d < -limit ? -std::numeric_limits<real_t>::infinity()
																					 : real_t(d));
	}
	// The clamp keeps the cast to int32_t defined: 3e9 gives 2147483647, and 2.7 is cut to 2.
	// Infinity and NaN give 0.
	auto to_int = [](real_t p_v) { return int32_t(std::isfinite(p_v) ? std::fmax(-2147483648.0, std::fmin(2147483647.0, p_v)) : 0); };
	switch (p_wanted) {
		case Variant::VECTOR2:
			return n.size() == 2 ? Variant(Vector2(n[0], n[1])) : p_value;
		case Variant::VECTOR2I:
			return n.size() == 2 ? Variant(Vector2i(to_int(n[0]), to_int(n[1]))) : p_value;
		case Variant::VECTOR3:
			return n.size() == 3 ? Variant(Vector3(n[0], n[1], n[2])) : p_value;
		case Variant::VECTOR3I:
			return n.size() == 3 ? Variant(Vector3i(to_int(n[0]), to_int(n[1]), to_int(n[2]))) : p_value;
		case Variant::VECTOR4:
			return n.size() == 4 ? Variant(Vector4(n[0], n[1], n[2], n[3])) : p_value;
		case Variant::COLOR:
			// Three numbers make an opaque colour, as Color's alpha defaults to 1.
			if (n.size() == 3) {
				return Color(n[0], n[1], n[2]);
			}
			return n.size() == 4 ? Variant(Color(n[0], n[1], n[2], n[3])) : p_value;
		case Variant::QUATERNION:
			return n.size() == 4 ? Variant(Quaternion(n[0], n[1], n[2], n[3])) : p_value;
		default:
			return p_value;
	}
}

bool integer_argument(const std::string &p_text, const Variant &p_value, int64_t p_min, int64_t p_max, Variant &r_value, std::string &r_reason) {
	// Set first, so that each later return of true without a conversion hands on the argument as
	// it came.
	r_value = p_value;
	if (p_value.get_type() != Variant::FLOAT) {
		return true;
	}
	// Digits alone are read exactly, as a double holds only 53 bits of them.
	const size_t first = p_text.find_first_not_of(" \t\n\r");
	// Trims blanks around the number. Once first is found the search from the back must succeed
	// too; a text of blanks alone becomes empty and is judged by its value further down.
	const std::string text = first == std::string::npos ? std::string() : p_text.substr(first, p_text.find_last_not_of(" \t\n\r") - first + 1);
	const size_t digits = text.compare(0, 1, "-") == 0 ? 1 : 0;
	// Takes an optional minus sign and then digits only; a lone "-" fails the size test.
	// 9007199254740993 keeps its last digit here, where a double would round it to
	// 9007199254740992.
	if (text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos) {
		long long whole = 0;
		r_reason = read_whole_number(text, p_min, p_max, whole);
		// On a refusal whole is still 0 and r_value is overwritten with it, so callers must go by
		// the returned bool.
		r_value = int64_t(whole);
		return r_reason.empty();
	}
	// With a fraction or an exponent the range is judged on the value.
	const double number = double(p_value);
	// The largest int64_t rounds up to 2^63 as a double, so with that p_max the last comparison
	// would let 2^63 through. The ldexp test stops it, as the cast below would be undefined.
	if (!std::isfinite(number) || number < double(p_min) || number >= std::ldexp(1.0, 63) || number > double(p_max)) {
		r_reason = out_of_range(p_min, p_max);
		return false;
	}
	// 1e3 becomes the INT 1000, while 2.5 stays a FLOAT and still returns true.
	if (number == std::trunc(number)) {
		r_value = int64_t(number);
	}
	return true;
}

std::string to_json(const Variant &p_value) {
	return write(p_value, 0);
}

std::string json_quote(const std::string &p_utf8) {
	std::string out = "\"";
	for (char c : p_utf8) {
		switch (c) {
			case '"':
				out += "\\\"";
				break;
			case '\\':
				out += "\\\\";
				break;
			case '\n':
				out += "\\n";
				break;
			case '\r':
				out += "\\r";
				break;
			case '\t':
				out += "\\t";
				break;
			case '\b':
				out += "\\b";
				break;
			case '\f':
				out += "\\f";
				break;
			default:
				if (uint8_t(c) < 0x20) {
					char buffer[8];
					snprintf(buffer, sizeof(buffer), "\\u%04x", unsigned(uint8_t(c)));
					out += buffer;
				} else {
					out += c;
				}
				break;
		}
	}
	return out + "\"";
}

} // namespace host
