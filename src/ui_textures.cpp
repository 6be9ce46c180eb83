/*
 * Paints the square panel and button images pixel by pixel. A make function hands painted_texture
 * the size, a function giving the colour at one coordinate, and a static byte array kept for that
 * look. The pixel functions pick out border lines by the distance to the nearest edge and vary the
 * surfaces with sines and value noise. The noise hashes whole lattice points instead of drawing
 * random numbers, so a look comes out the same whenever it is painted.
 */
#include "ui_textures.h"

#include "kit/painted_texture.h"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace godot {

namespace {

constexpr int PANEL_SIZE = 128;
constexpr int BUTTON_SIZE = 96;

// The dark outer line both framed panels share.
const Color FRAME_OUTER_LINE(0.154f, 0.11f, 0.066f, 1.0f);

// Casting a float outside the int32_t range is undefined, so both ends are clamped first. Flooring
// puts -0.5 in cell -1, where a plain cast would give 0.
int32_t floor_to_int(float p_x) {
	const float f = std::floor(p_x);
	// NaN fails both comparisons and lands on the lower bound.
	if (!(f >= -2147483648.0f)) {
		return INT32_MIN;
	}
	if (f >= 2147483648.0f) {
		return INT32_MAX;
	}
	return static_cast<int32_t>(f);
}

// Hash of a lattice point; all arithmetic wraps modulo 2^32.
float lattice_value(uint32_t p_i, uint32_t p_j) {
	uint32_t h = p_i * 374761393u + p_j * 668265263u;
	h = (h ^ (h >> 13)) * 1274126177u;
	return static_cast<float>((h ^ (h >> 16)) & 65535u) / 65535.0f;
}

// 0 on the outermost ring of pixels, one more per ring inwards: with size 128, pixel (5, 100)
// gives min(5, 27) = 5.
int edge_distance(int p_x, int p_y, int p_size) {
	return std::min(std::min(p_x, p_y), std::min(p_size - 1 - p_x, p_size - 1 - p_y));
}

Color rgb(float p_r, float p_g, float p_b) {
	return Color(p_r, p_g, p_b, 1.0f);
}

// Per channel c + (t - c)·w, alpha left at 1.
Color towards(const Color &p_c, const Color &p_target, float p_weight) {
	return rgb(p_c.r + (p_target.r - p_c.r) * p_weight, p_c.g + (p_target.g - p_c.g) * p_weight, p_c.b + (p_target.b - p_c.b) * p_weight);
}

Color lighten(const Color &p_c, float p_amount) {
	return rgb(p_c.r + (1.0f - p_c.r) * p_amount, p_c.g + (1.0f - p_c.g) * p_amount, p_c.b + (1.0f - p_c.b) * p_amount);
}

Color scaled(const Color &p_c, float p_factor) {
	return rgb(p_c.r * p_factor, p_c.g * p_factor, p_c.b * p_factor);
}

Color panel_pixel(int p_x, int p_y) {
	const float x = static_cast<float>(p_x);
	const float y = static_cast<float>(p_y);
	const int d = edge_distance(p_x, p_y, PANEL_SIZE);
	if (d < 10) {
		if (d == 0) {
			return FRAME_OUTER_LINE;
		}
		if (d == 9) {
			return rgb(0.392f, 0.26f, 0.144f);
		}
		const float s = 0.82f + 0.12f * std::sin(0.42f * x + 0.03f * y);
		return rgb(0.45f * s, 0.33f * s, 0.2f * s);
	}

	const float v = 0.9f + 0.14f * ui_value_noise(0.09f * x, 0.09f * y) + 0.06f * (ui_value_noise(0.31f * x + 17.0f, 0.31f * y) - 0.5f);
	const Color base = rgb(0.09f * v, 0.15f * v, 0.11f * v);
	// This noise changes seven times faster down than across, so the pale streaks lie flat. Their
	// weight grows from 0 at the threshold to at most 0.38 · 0.22, about 0.08, which avoids a hard
	// edge.
	const float w = ui_value_noise(0.05f * x, 0.35f * y + 41.0f);
	if (w > 0.62f) {
		const float t = (w - 0.62f) * 0.22f;
		return towards(base, rgb(0.72f, 0.78f, 0.72f), t);
	}
	return base;
}

Color button_pixel(int p_x, int p_y, bool p_accent, int p_state, const Color &p_fill, const Color &p_outline) {
	const float x = static_cast<float>(p_x);
	const float y = static_cast<float>(p_y);

	// Distance outside the core rectangle 7...89 decides the rounded corners.
	const float dx = x - std::clamp(x, 7.0f, 89.0f);
	const float dy = y - std::clamp(y, 7.0f, 89.0f);
	// Pixel (2, 2) is 7.07 from the core and is painted; (1, 2) is 7.81 away and stays
	// transparent.
	const float c = 7.5f - std::sqrt(dx * dx + dy * dy);
	if (c <= 0.0f) {
		return Color(0.0f, 0.0f, 0.0f, 0.0f);
	}

	const float k = 0.96f + 0.05f * std::sin(4.0f * ui_value_noise(0.2f * x, 0.05f * y) + 0.55f * y);
	Color col = scaled(p_fill, k);

	// Light falls on the top and left, shadow on the bottom and right; the top right and bottom
	// left corner squares belong to neither and keep the plain fill.
	const bool highlight = p_x < 89 && p_y < 89 && (p_x < 7 || p_y < 7);
	const bool shadow = (p_x >= 89 && p_y >= 7) || (p_y >= 89 && p_x >= 7);
	// Pressed swaps the bevel so the button looks sunken.
	if (highlight) {
		col = p_state == 2 ? scaled(col, 0.82f) : lighten(col, 0.16f);
	} else if (shadow) {
		col = p_state == 2 ? lighten(col, 0.1f) : scaled(col, 0.78f);
	}

	const int g = edge_distance(p_x, p_y, BUTTON_SIZE);
	if (g == 0) {
		return p_outline;
	}
	// Blended after the bevel, so the trim still shows its light and dark sides.
	if (p_accent && (g == 1 || g == 2)) {
		col = towards(col, rgb(0.7f, 0.55f, 0.3f), 0.55f);
	}
	return col;
}

Color wood_pixel(int p_x, int p_y) {
	const int d = edge_distance(p_x, p_y, PANEL_SIZE);
	if (d == 0) {
		return FRAME_OUTER_LINE;
	}
	if (d == 9) {
		return rgb(0.42f, 0.276f, 0.15f);
	}
	if (d < 9) {
		return rgb(0.28f, 0.2f, 0.12f);
	}

	const float x = static_cast<float>(p_x);
	const float y = static_cast<float>(p_y);
	// The noise shifts the sine's phase by up to 3.5 radians either way, which bends the otherwise
	// even grain lines.
	const float g = std::sin((ui_value_noise(0.06f * x, 0.012f * y) - 0.5f) * 7.0f + 0.42f * x + 0.03f * y);
	float u = 0.8f + 0.15f * g + 0.1f * (ui_value_noise(0.11f * x, 0.05f * y) - 0.5f);
	// Inside the frame y is 10...117, so m stays within 2...125 and needs no range check.
	const int m = static_cast<int>(y + 8.0f * std::sin(0.05f * x));
	// Darkens two wavy seams, where m is 46 or 47 and 92 or 93. At x = 31 the wave adds almost 8,
	// so the first seam lies at y = 39 and 40.
	if (m % 46 <= 1) {
		u = u * 0.72f;
	}
	return rgb(0.45f * u, 0.33f * u, 0.2f * u);
}

} // namespace

float ui_value_noise(float p_u, float p_v) {
	const int32_t ix = floor_to_int(p_u);
	const int32_t iy = floor_to_int(p_v);
	const float fx = p_u - static_cast<float>(ix);
	const float fy = p_v - static_cast<float>(iy);

	// Unsigned, so that adding 1 to a neighbour index wraps instead of overflowing.
	const uint32_t i = static_cast<uint32_t>(ix);
	const uint32_t j = static_cast<uint32_t>(iy);
	const float v00 = lattice_value(i, j);
	const float v10 = lattice_value(i + 1u, j);
	const float v01 = lattice_value(i, j + 1u);
	const float v11 = lattice_value(i + 1u, j + 1u);

	// Smoothstep weights flatten the slope at cell borders, hiding the lattice. At (2.5, 3) sx is
	// 0.5 and sy is 0, giving the mean of points (2, 3) and (3, 3).
	const float sx = fx * fx * (3.0f - 2.0f * fx);
	const float sy = fy * fy * (3.0f - 2.0f * fy);
	return (v00 * (1.0f - sx) + v10 * sx) * (1.0f - sy) + (v01 * (1.0f - sx) + v11 * sx) * sy;
}

Ref<ImageTexture> make_panel_texture() {
	static PackedByteArray painted;
	return painted_texture(painted, PANEL_SIZE, PANEL_SIZE, panel_pixel);
}

Ref<ImageTexture> make_button_texture(bool p_accent, int p_state) {
	// Other values count as the normal state, which also keeps the array index below in range.
	const int state = (p_state == 1 || p_state == 2) ? p_state : 0;
	const Color base = p_accent ? rgb(0.16f, 0.31f, 0.21f) : rgb(0.34f, 0.23f, 0.13f);
	const Color outline = p_accent ? rgb(0.08f, 0.17f, 0.11f) : rgb(0.13f, 0.09f, 0.05f);
	Color fill = base;
	if (state == 1) {
		fill = lighten(base, 0.12f);
	} else if (state == 2) {
		fill = scaled(base, 0.82f);
	}
	// Accent and state alone decide the picture, so each pair has its own bytes; another input
	// would need another index.
	static PackedByteArray painted[2][3];
	return painted_texture(painted[p_accent ? 1 : 0][state], BUTTON_SIZE, BUTTON_SIZE, [&](int p_x, int p_y) {
		return button_pixel(p_x, p_y, p_accent, state, fill, outline);
	});
}

Ref<ImageTexture> make_wood_panel_texture() {
	static PackedByteArray painted;
	return painted_texture(painted, PANEL_SIZE, PANEL_SIZE, wood_pixel);
}

} // namespace godot
