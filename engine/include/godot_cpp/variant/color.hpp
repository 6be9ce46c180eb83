/*
 * Holds an RGBA colour as four floats and does its arithmetic channel by channel. Values are not
 * limited to [0, 1] by the constructors or operators; clamping happens on request or when going
 * through the 8-bit accessors. The HSV setters read the current colour, replace one component and
 * write the result back through set_hsv.
 */
#pragma once

#include <godot_cpp/core/math.hpp>

namespace godot {

struct _NO_DISCARD_ Color {
	// The named channels and the array share storage, so components[0] is r and components[3] is
	// a. The index operators do no range check: the index must be 0 to 3.
	union {
		struct {
			float r;
			float g;
			float b;
			float a;
		};
		// A default-constructed colour is opaque black, because the empty constructor leaves these
		// values in place.
		float components[4] = { 0, 0, 0, 1.0 };
	};

	_FORCE_INLINE_ float &operator[](int p_idx) { return components[p_idx]; }
	_FORCE_INLINE_ const float &operator[](int p_idx) const { return components[p_idx]; }

	// Packed forms round each channel to 8 (or 16) bits after clamping to [0, 1].
	uint32_t to_rgba32() const;
	uint32_t to_argb32() const;
	uint32_t to_abgr32() const;
	uint64_t to_rgba64() const;
	uint64_t to_argb64() const;
	uint64_t to_abgr64() const;

	float get_h() const;
	float get_s() const;
	float get_v() const;
	void set_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
	// The weights add up to 1, so white gives 1. Channels are used as stored, with no sRGB
	// conversion.
	float get_luminance() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }

	bool is_equal_approx(const Color &p_color) const {
		return Math::is_equal_approx(r, p_color.r) && Math::is_equal_approx(g, p_color.g) && Math::is_equal_approx(b, p_color.b) && Math::is_equal_approx(a, p_color.a);
	}

	Color clamp(const Color &p_min = Color(0, 0, 0, 0), const Color &p_max = Color(1, 1, 1, 1)) const {
		return Color(Math::clamp(r, p_min.r, p_max.r), Math::clamp(g, p_min.g, p_max.g), Math::clamp(b, p_min.b, p_max.b), Math::clamp(a, p_min.a, p_max.a));
	}
	// Alpha is kept, unlike in unary minus, which inverts all four channels.
	void invert() {
		r = 1.0f - r;
		g = 1.0f - g;
		b = 1.0f - b;
	}
	Color inverted() const {
		Color c = *this;
		c.invert();
		return c;
	}

	Color lerp(const Color &p_to, float p_weight) const {
		// The weight is passed on unclamped, and alpha is interpolated as well.
		return Color(Math::lerp(r, p_to.r, p_weight), Math::lerp(g, p_to.g, p_weight), Math::lerp(b, p_to.b, p_weight), Math::lerp(a, p_to.a, p_weight));
	}
	// Both keep alpha.
	Color darkened(float p_amount) const {
		// Scales towards 0: a channel of 0.8 darkened by 0.25 becomes 0.6.
		return Color(r * (1.0f - p_amount), g * (1.0f - p_amount), b * (1.0f - p_amount), a);
	}
	Color lightened(float p_amount) const {
		// Closes part of the gap to 1: a channel of 0.6 lightened by 0.5 becomes 0.8.
		return Color(r + (1.0f - r) * p_amount, g + (1.0f - g) * p_amount, b + (1.0f - b) * p_amount, a);
	}
	// p_over composited over this colour ("over" operator, straight alpha).
	Color blend(const Color &p_over) const {
		Color res;
		// The share of this colour that still shows through p_over.
		float sa = 1.0f - p_over.a;
		res.a = a * sa + p_over.a;
		// Both colours are fully transparent here, and the divisions below would be by zero.
		if (res.a == 0) {
			return Color(0, 0, 0, 0);
		}
		// Channels are weighted by alpha, then divided by the result's alpha to make it straight
		// again. Half-transparent red over opaque blue: sa is 0.5, res.a is 1, and the result is
		// (0.5, 0, 0.5, 1).
		res.r = (r * a * sa + p_over.r * p_over.a) / res.a;
		res.g = (g * a * sa + p_over.g * p_over.a) / res.a;
		res.b = (b * a * sa + p_over.b * p_over.a) / res.a;
		return res;
	}

	Color srgb_to_linear() const;
	Color linear_to_srgb() const;

	static Color hex(uint32_t p_hex);
	static Color hex64(uint64_t p_hex);
	static Color from_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

	int32_t get_r8() const { return _to_8bit(r); }
	int32_t get_g8() const { return _to_8bit(g); }
	int32_t get_b8() const { return _to_8bit(b); }
	int32_t get_a8() const { return _to_8bit(a); }
	// Clamped before scaling, so 300 stores 1.0 and -5 stores 0.
	void set_r8(int32_t p_r8) { r = Math::clamp(p_r8, 0, 255) / 255.0f; }
	void set_g8(int32_t p_g8) { g = Math::clamp(p_g8, 0, 255) / 255.0f; }
	void set_b8(int32_t p_b8) { b = Math::clamp(p_b8, 0, 255) / 255.0f; }
	void set_a8(int32_t p_a8) { a = Math::clamp(p_a8, 0, 255) / 255.0f; }

	// Alpha is passed explicitly because set_hsv's default of 1 would otherwise be used.
	void set_h(float p_h) { set_hsv(p_h, get_s(), get_v(), a); }
	void set_s(float p_s) { set_hsv(get_h(), p_s, get_v(), a); }
	void set_v(float p_v) { set_hsv(get_h(), get_s(), p_v, a); }

	// Exact float comparison; is_equal_approx is the one for computed colours.
	bool operator==(const Color &p_color) const { return r == p_color.r && g == p_color.g && b == p_color.b && a == p_color.a; }
	bool operator!=(const Color &p_color) const { return !(*this == p_color); }
	// The first differing channel decides, in the order r, g, b, a: (0.2, 0.9, 0, 1) sorts before
	// (0.3, 0, 0, 1).
	bool operator<(const Color &p_color) const {
		for (int i = 0; i < 3; i++) {
			if (components[i] != p_color.components[i]) {
				return components[i] < p_color.components[i];
			}
		}
		return a < p_color.a;
	}

	Color operator+(const Color &p_color) const { return Color(r + p_color.r, g + p_color.g, b + p_color.b, a + p_color.a); }
	void operator+=(const Color &p_color) { *this = *this + p_color; }
	// Inverts rather than negates: (0.25, 0, 0, 1) becomes (0.75, 1, 1, 0).
	Color operator-() const { return Color(1.0f - r, 1.0f - g, 1.0f - b, 1.0f - a); }
	Color operator-(const Color &p_color) const { return Color(r - p_color.r, g - p_color.g, b - p_color.b, a - p_color.a); }
	void operator-=(const Color &p_color) { *this = *this - p_color; }
	Color operator*(const Color &p_color) const { return Color(r * p_color.r, g * p_color.g, b * p_color.b, a * p_color.a); }
	// Scales alpha too: Color(1, 1, 1, 1) * 0.5 is half transparent.
	Color operator*(float p_scalar) const { return Color(r * p_scalar, g * p_scalar, b * p_scalar, a * p_scalar); }
	void operator*=(const Color &p_color) { *this = *this * p_color; }
	void operator*=(float p_scalar) { *this = *this * p_scalar; }
	Color operator/(const Color &p_color) const { return Color(r / p_color.r, g / p_color.g, b / p_color.b, a / p_color.a); }
	Color operator/(float p_scalar) const { return Color(r / p_scalar, g / p_scalar, b / p_scalar, a / p_scalar); }
	void operator/=(const Color &p_color) { *this = *this / p_color; }
	void operator/=(float p_scalar) { *this = *this / p_scalar; }

	Color() {}
	Color(float p_r, float p_g, float p_b, float p_a = 1.0f) {
		r = p_r;
		g = p_g;
		b = p_b;
		a = p_a;
	}
	Color(const Color &p_c, float p_a) {
		r = p_c.r;
		g = p_c.g;
		b = p_c.b;
		a = p_a;
	}
	Color(const Color &) = default;
	Color &operator=(const Color &) = default;

private:
	static int32_t _to_8bit(float p_channel) {
		float v = Math::round(p_channel * 255.0f);
		// The limits are tested as floats before the cast, since converting an out-of-range float
		// to an integer is undefined. 0.2 gives 51 and 2.0 gives 255.
		return v > 0.0f ? (v < 255.0f ? (int32_t)v : 255) : 0; // NaN gives 0.
	}

	STANDIN_INTERNAL()
	static Color from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8 = 255) {
		// No clamping here, unlike set_r8: 510 gives 2.0.
		return Color(p_r8 / 255.0f, p_g8 / 255.0f, p_b8 / 255.0f, p_a8 / 255.0f);
	}
};

_FORCE_INLINE_ Color operator*(float p_scalar, const Color &p_color) {
	return p_color * p_scalar;
}

} // namespace godot
