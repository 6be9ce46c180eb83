/*
 * Converts colours between float channels and packed integers, between RGB and HSV, and between
 * sRGB and linear light. Packing rounds and clamps each channel, while unpacking reads channels
 * from the low bits up and divides by their maximum. The hue and saturation getters build on
 * get_v, the largest channel, and set_hsv goes the other way.
 */
#include <godot_cpp/variant/color.hpp>

namespace godot {

namespace {

uint32_t to_8bit(float p_channel) {
	float v = Math::round(p_channel * 255.0f);
	// Clamped before the cast, because converting an out-of-range float to unsigned is undefined.
	// NaN fails the first test and gives 0; 1.5 scales past 255 and gives 255.
	return v > 0.0f ? (v < 255.0f ? (uint32_t)v : 255u) : 0u;
}

// Returns 64 bits because the callers shift the result left by up to 48.
uint64_t to_16bit(float p_channel) {
	float v = Math::round(p_channel * 65535.0f);
	return v > 0.0f ? (v < 65535.0f ? (uint64_t)v : 65535u) : 0u;
}

float srgb_channel_to_linear(float p_c) {
	// A straight line near black, a power curve above it: 0.5 becomes about 0.214.
	return p_c < 0.04045f ? p_c * (1.0f / 12.92f) : Math::pow((p_c + 0.055f) * (1.0f / (1.0f + 0.055f)), 2.4f);
}

float linear_channel_to_srgb(float p_c) {
	return p_c < 0.0031308f ? 12.92f * p_c : (1.0f + 0.055f) * Math::pow(p_c, 1.0f / 2.4f) - 0.055f;
}

} // namespace

uint32_t Color::to_rgba32() const {
	return (to_8bit(r) << 24) | (to_8bit(g) << 16) | (to_8bit(b) << 8) | to_8bit(a);
}

uint32_t Color::to_argb32() const {
	return (to_8bit(a) << 24) | (to_8bit(r) << 16) | (to_8bit(g) << 8) | to_8bit(b);
}

uint32_t Color::to_abgr32() const {
	return (to_8bit(a) << 24) | (to_8bit(b) << 16) | (to_8bit(g) << 8) | to_8bit(r);
}

uint64_t Color::to_rgba64() const {
	return (to_16bit(r) << 48) | (to_16bit(g) << 32) | (to_16bit(b) << 16) | to_16bit(a);
}

uint64_t Color::to_argb64() const {
	return (to_16bit(a) << 48) | (to_16bit(r) << 32) | (to_16bit(g) << 16) | to_16bit(b);
}

uint64_t Color::to_abgr64() const {
	return (to_16bit(a) << 48) | (to_16bit(b) << 32) | (to_16bit(g) << 16) | to_16bit(r);
}

float Color::get_h() const {
	float min = r < g ? (r < b ? r : b) : (g < b ? g : b);
	float max = get_v();
	float delta = max - min;
	// Greys have no hue; returning here also avoids dividing by zero.
	if (delta == 0.0f) {
		return 0.0f;
	}
	float h;
	// The largest channel picks the base, 0, 2 or 4 sixths of a turn, and the other two give the
	// offset from it.
	if (r == max) {
		h = (g - b) / delta;
	} else if (g == max) {
		h = 2.0f + (b - r) / delta;
	} else {
		h = 4.0f + (r - g) / delta;
	}
	h /= 6.0f;
	// Happens when red is largest and blue exceeds green: (1, 0, 0.5) gives -0.083, which wraps to
	// 0.917.
	if (h < 0.0f) {
		h += 1.0f;
	}
	return h;
}

float Color::get_s() const {
	float min = r < g ? (r < b ? r : b) : (g < b ? g : b);
	float max = get_v();
	float delta = max - min;
	return max != 0.0f ? delta / max : 0.0f;
}

float Color::get_v() const {
	return r > g ? (r > b ? r : b) : (g > b ? g : b);
}

// Hue in turns: 0 red, 1/3 green, 2/3 blue. As in the engine, the hue is reduced with fmod, so
// only hues from -1/6 up are placed correctly.
void Color::set_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	a = p_alpha;
	if (p_s == 0.0f) {
		r = g = b = p_v;
		return;
	}
	float h = Math::fmod(p_h * 6.0f, 6.0f);
	// Casting NaN to int is undefined, so a non-finite hue takes sector 0.
	int i = Math::is_finite(h) ? (int)Math::floor(h) : 0;
	float f = h - (float)i;
	float p = p_v * (1.0f - p_s);
	float q = p_v * (1.0f - p_s * f);
	float t = p_v * (1.0f - p_s * (1.0f - f));
	switch (i) {
		case 0:
			r = p_v;
			g = t;
			b = p;
			break;
		case 1:
			r = q;
			g = p_v;
			b = p;
			break;
		case 2:
			r = p;
			g = p_v;
			b = t;
			break;
		case 3:
			r = p;
			g = q;
			b = p_v;
			break;
		case 4:
			r = t;
			g = p;
			b = p_v;
			break;
		// Sector 5, and also -1 for slightly negative hues: -0.1 gives h = -0.6, i = -1, f = 0.4,
		// the same f as hue 0.9.
		default:
			r = p_v;
			g = p;
			b = q;
			break;
	}
}

Color Color::from_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	Color c;
	c.set_hsv(p_h, p_s, p_v, p_alpha);
	return c;
}

Color Color::srgb_to_linear() const {
	return Color(srgb_channel_to_linear(r), srgb_channel_to_linear(g), srgb_channel_to_linear(b), a);
}

Color Color::linear_to_srgb() const {
	return Color(linear_channel_to_srgb(r), linear_channel_to_srgb(g), linear_channel_to_srgb(b), a);
}

// 0xRRGGBBAA.
Color Color::hex(uint32_t p_hex) {
	// Alpha is in the lowest byte, so it is read first: 0xFF800040 gives a = 64/255, b = 0, g =
	// 128/255, r = 1.
	float a = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	float b = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	float g = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	float r = (p_hex & 0xFF) / 255.0f;
	return Color(r, g, b, a);
}

Color Color::hex64(uint64_t p_hex) {
	float a = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	float b = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	float g = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	float r = (p_hex & 0xFFFF) / 65535.0f;
	return Color(r, g, b, a);
}

} // namespace godot
