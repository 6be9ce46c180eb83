/*
 * Expands a printf-like format string with values from an Array. One pass copies plain characters
 * and, at each %, reads flags, width, precision and a conversion character in that order, then
 * takes the next argument, turns it into text and pads it to the width. The index arg moves
 * forward only, so arguments are used strictly in order and must match the format exactly. Any
 * mismatch ends the call through fail(), which discards the text built so far.
 */
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/variant.hpp>

#include "core/variant/vformat.hpp"

#include <cmath>

namespace godot {

namespace {

// Booleans count as numbers, so %d writes true as 1.
bool is_num(const Variant &p_value) {
	return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT || p_value.get_type() == Variant::BOOL;
}

// The width is a minimum: longer text is never cut. With p_negative the first character is taken
// as the sign and put back before the zeros, so "-5" at width 4 becomes "-005". Left justification
// overrides zero padding.
String pad(const String &p_text, int p_width, bool p_left_justified, bool p_zero, bool p_negative) {
	String s = p_text;
	if (p_zero && !p_left_justified) {
		// Zeros go between the sign and the digits.
		int sign = p_negative ? 1 : 0;
		String body = s.substr(sign);
		while (body.length() + sign < p_width) {
			body = String("0") + body;
		}
		return (p_negative ? String("-") : String()) + body;
	}
	while (s.length() < p_width) {
		s = p_left_justified ? s + " " : String(" ") + s;
	}
	return s;
}

String format_float(double p_value, int p_decimals, bool p_plus, bool p_space) {
	// signbit also catches -0.0, which a comparison with zero would miss. The digits are made from
	// the absolute value and the sign is put in front at the end.
	bool negative = std::signbit(p_value);
	String digits;
	if (std::isinf(p_value)) {
		digits = "inf";
	} else if (std::isnan(p_value)) {
		digits = "nan";
		negative = false;
	} else {
		digits = String::num(std::fabs(p_value), p_decimals);
		if (p_decimals > 0) {
			int dot = int(digits.find("."));
			// Fills up the decimals that String::num leaves out: 2.5 with three decimals has one
			// digit after the dot and gets two zeros, giving 2.500.
			int have = dot < 0 ? 0 : digits.length() - dot - 1;
			if (dot < 0) {
				digits += ".";
			}
			for (int i = have; i < p_decimals; i++) {
				digits += "0";
			}
		}
	}
	if (negative) {
		return String("-") + digits;
	}
	if (p_plus) {
		return String("+") + digits;
	}
	if (p_space) {
		return String(" ") + digits;
	}
	return digits;
}

} // namespace

String _standin_vformat(const String &p_format, const Array &p_args, bool *r_error) {
	String out;
	int64_t arg = 0;
	const int n = p_format.length();
	// Returns an empty String so that an error can be reported and the function left in one
	// statement.
	auto fail = [&](const char *p_message) {
		if (r_error) {
			*r_error = true;
		}
		ERR_PRINT(p_message);
		return String();
	};
	for (int i = 0; i < n; i++) {
		char32_t c = p_format[i];
		if (c != '%') {
			out += c;
			continue;
		}
		// %% writes a percent sign and uses no argument.
		if (i + 1 < n && p_format[i + 1] == '%') {
			out += "%";
			i++;
			continue;
		}
		bool left = false, zero = false, plus = false, space = false;
		int width = 0;
		// -1 means that no precision was given: %f and %v then use six decimals and %s is not
		// shortened.
		int precision = -1;
		i++;
		// A leading 0 is a flag, while later zeros belong to the width: %010d sets zero and then
		// reads width 10.
		for (; i < n; i++) {
			char32_t f = p_format[i];
			if (f == '-') {
				left = true;
			} else if (f == '0' && width == 0) {
				zero = true;
			} else if (f == '+') {
				plus = true;
			} else if (f == ' ') {
				space = true;
			} else {
				break;
			}
		}
		while (i < n && ((p_format[i] >= '0' && p_format[i] <= '9') || p_format[i] == '*')) {
			// A star takes the width from the arguments, before the value itself: "%*d" with [5,
			// 42] writes 42 padded to five characters.
			if (p_format[i] == '*') {
				if (arg >= p_args.size()) {
					return fail("not enough arguments for format string");
				}
				width = int(int64_t(p_args[arg++]));
			} else {
				width = width * 10 + int(p_format[i] - '0');
			}
			i++;
		}
		if (i < n && p_format[i] == '.') {
			// A dot without digits means precision 0.
			precision = 0;
			i++;
			while (i < n && ((p_format[i] >= '0' && p_format[i] <= '9') || p_format[i] == '*')) {
				if (p_format[i] == '*') {
					if (arg >= p_args.size()) {
						return fail("not enough arguments for format string");
					}
					precision = int(int64_t(p_args[arg++]));
				} else {
					precision = precision * 10 + int(p_format[i] - '0');
				}
				i++;
			}
		}
		if (i >= n) {
			return fail("incomplete format");
		}
		char32_t conv = p_format[i];
		if (arg >= p_args.size()) {
			return fail("not enough arguments for format string");
		}
		const Variant &value = p_args[arg++];
		String piece;
		bool negative = false;
		switch (conv) {
			case 'd':
			case 'i':
			case 'x':
			case 'X':
			case 'o': {
				if (!is_num(value)) {
					return fail("a number is required");
				}
				int64_t v = int64_t(value);
				negative = v < 0;
				// Negated as unsigned, because the positive counterpart of INT64_MIN does not fit
				// into int64_t. Negative numbers keep a minus sign in other bases too, so -255
				// with %x gives -ff.
				uint64_t magnitude = negative ? uint64_t(0) - uint64_t(v) : uint64_t(v);
				int base = (conv == 'x' || conv == 'X') ? 16 : (conv == 'o' ? 8 : 10);
				String digits = String::num_uint64(magnitude, base, conv == 'X');
				// For integers the precision is a minimum number of digits: 5 with %.3d gives 005.
				if (precision >= 0) {
					while (digits.length() < precision) {
						digits = String("0") + digits;
					}
				}
				piece = negative ? String("-") + digits : (plus ? String("+") + digits : (space ? String(" ") + digits : digits));
			} break;
			case 'f': {
				if (!is_num(value)) {
					return fail("a number is required");
				}
				double v = double(value);
				negative = std::signbit(v);
				piece = format_float(v, precision < 0 ? 6 : precision, plus, space);
			} break;
			case 'v': {
				Variant::Type t = value.get_type();
				int comps = 0;
				real_t parts[4] = { 0, 0, 0, 0 };
				if (t == Variant::VECTOR2 || t == Variant::VECTOR2I) {
					Vector2 v = value;
					parts[0] = v.x;
					parts[1] = v.y;
					comps = 2;
				} else if (t == Variant::VECTOR3 || t == Variant::VECTOR3I) {
					Vector3 v = value;
					parts[0] = v.x;
					parts[1] = v.y;
					parts[2] = v.z;
					comps = 3;
				} else if (t == Variant::VECTOR4 || t == Variant::VECTOR4I) {
					Vector4 v = value;
					parts[0] = v.x;
					parts[1] = v.y;
					parts[2] = v.z;
					parts[3] = v.w;
					comps = 4;
				} else {
					return fail("%v requires a vector type (Vector2/2i/3/3i/4/4i)");
				}
				piece = "(";
				for (int k = 0; k < comps; k++) {
					if (k > 0) {
						piece += ", ";
					}
					piece += pad(format_float(parts[k], precision < 0 ? 6 : precision, plus, space), width, left, zero, std::signbit(parts[k]));
				}
				piece += ")";
				// Width and flags were already applied to each component, so this skips the
				// padding after the switch.
				out += piece;
				continue;
			}
			case 's':
				piece = value.stringify();
				if (precision >= 0) {
					// Shortened before padding, so %5.3s of "hello" gives "hel" with two spaces in
					// front.
					piece = piece.left(precision);
				}
				// Text is padded with spaces even when the 0 flag is set.
				zero = false;
				break;
			case 'c':
				if (value.get_type() == Variant::STRING) {
					String s = value;
					if (s.length() != 1) {
						return fail("%c requires number or single-character string");
					}
					piece = s;
				} else if (is_num(value)) {
					piece = String::chr(char32_t(int64_t(value)));
				} else {
					return fail("%c requires number or single-character string");
				}
				zero = false;
				break;
			default:
				return fail("unsupported format character");
		}
		out += pad(piece, width, left, zero, negative);
	}
	// Unused arguments are an error too, even though the whole format was expanded.
	if (arg < p_args.size()) {
		return fail("not all arguments converted during string formatting");
	}
	if (r_error) {
		*r_error = false;
	}
	return out;
}

} // namespace godot
