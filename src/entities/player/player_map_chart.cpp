/*
 * Paints a square top-down picture of the world, one colour per pixel. A pixel's column and row
 * become a world x and z, and a chain of hard-coded shapes decides the colour there. The shapes
 * are constants, not read from the terrain, so a landmark that moves in the world has to be moved
 * here as well. The colours are gathered in a plain array through parallel_for before the image is
 * written.
 */
#include "entities/player/player.h"

#include "kit/parallel_for.h"

#include <godot_cpp/classes/image.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace godot {

namespace {

const float CHART_WORLD_SPAN = 220.0f;

const Vector2 STREAM[6] = { Vector2(104, 104), Vector2(94, 94), Vector2(84, 84), Vector2(68, 76), Vector2(50, 70), Vector2(44, 66.5f) };

float hypot2(float p_a, float p_b) {
	return std::sqrt(p_a * p_a + p_b * p_b);
}

Color toward(const Color &p_from, const Color &p_to, float p_f) {
	return p_from + (p_to - p_from) * p_f;
}

bool near_stream(float p_x, float p_z) {
	const Vector2 p(p_x, p_z);
	for (int k = 0; k < 5; k++) {
		const Vector2 a = STREAM[k];
		const Vector2 ab = STREAM[k + 1] - a;
		// The point's projection on the segment, clamped to its ends, so that beyond a corner the
		// distance is measured to the corner itself. Neighbouring points of STREAM must differ, or
		// this divides by zero.
		const float t = std::min(std::max((p - a).dot(ab) / ab.length_squared(), 0.0f), 1.0f);
		if ((p - (a + ab * t)).length() < 2.4f) {
			return true;
		}
	}
	return false;
}

// The chart's colour of world point (x, z); each rule paints over the ones before it.
Color chart_colour(float x, float z) {
	const float l = 0.015f * std::sin(0.35f * x) * std::cos(0.35f * z);
	Color c(0.52f + l, 0.68f + l, 0.46f + l, 1.0f);
	if (hypot2(x - 122.0f, z - 122.0f) < 32.0f) {
		c = Color(0.92f, 0.94f, 0.98f, 1.0f);
	}
	if (near_stream(x, z)) {
		c = Color(0.24f, 0.65f, 0.96f, 1.0f);
	}
	if (hypot2(x - 84.0f, z - 84.0f) < 3.2f) {
		c = Color(0.96f, 0.98f, 1.0f, 1.0f);
	}
	if (hypot2(x - 50.0f, z - 70.0f) < 3.2f) {
		c = Color(0.82f, 0.56f, 0.28f, 1.0f);
	}
	const float a = 44.0f - hypot2(x + 14.0f, z - 66.0f);
	const float b = 32.0f - hypot2(x - 16.0f, z - 56.0f);
	// An ellipse, positive up to 13.65 units from its centre along x and 18.9 along z (1.05 times
	// each radius).
	const float cc = 15.0f * (1.05f - hypot2((x + 6.0f) / 13.0f, (z - 26.0f) / 18.0f));
	const float d = 22.0f - hypot2(x + 15.0f, z - 8.0f);
	// The largest value wins, so the four shapes merge into one and no shore is drawn where they
	// overlap.
	const float u = std::max(std::max(a, b), std::max(cc, d));
	if (u > 0.0f) {
		const float m = std::min(u / 22.0f, 0.85f);
		c = Color(0.24f - 0.14f * m, 0.65f - 0.25f * m, 0.96f - 0.12f * m, 1.0f);
		const bool stream_mouth = x >= 38.0f && x <= 48.0f && z >= 63.0f && z <= 72.0f;
		if (u < 2.2f && !stream_mouth) {
			c = Color(0.88f, 0.82f, 0.66f, 1.0f);
		}
	}
	if (std::fabs(x - 60.0f) <= 24.5f && std::fabs(z + 40.0f) <= 15.5f) {
		// Stripes three units wide. The margin from 35.5 to 36 gives band -1, and fmod keeps the
		// sign, so it takes the same colour as band 0.
		const float band = std::floor((x - 36.0f) / 3.0f);
		c = std::fmod(band, 2.0f) < 1.0f ? Color(0.28f, 0.54f, 0.26f, 1.0f) : Color(0.34f, 0.58f, 0.3f, 1.0f);
		const bool line = std::fabs(std::fabs(x - 60.0f) - 24.0f) < 0.6f || std::fabs(std::fabs(z + 40.0f) - 15.0f) < 0.6f || std::fabs(x - 60.0f) < 0.6f ||
				std::fabs(hypot2(x - 60.0f, z + 40.0f) - 4.5f) < 0.6f;
		if (line) {
			c = Color(0.95f, 0.97f, 0.97f, 1.0f);
		}
	}
	if (std::fabs(x - 12.0f) < 12.0f && std::fabs(z - 8.0f) < 12.0f) {
		c = Color(0.72f, 0.62f, 0.48f, 1.0f);
		if (std::fabs(x - 12.0f) < 4.5f && std::fabs(z - 8.0f) < 4.0f) {
			c = Color(0.78f, 0.38f, 0.28f, 1.0f);
		}
	}
	if (x >= -21.0f && x <= 9.0f && std::fabs(z - 26.0f) < 3.2f) {
		c = Color(0.62f, 0.6f, 0.56f, 1.0f);
	}
	if (hypot2(x + 3.5f, z - 15.0f) < 3.0f) {
		c = Color(0.92f, 0.46f, 0.64f, 1.0f);
	}
	if (x >= 12.8f && x <= 15.2f && z >= 9.4f && z <= 11.4f) {
		// A checkerboard of half-unit cells: x = 13.2 and z = 9.6 give 26 + 19 = 45, which is odd,
		// so the first green.
		const int cell = int(std::trunc(2.0f * x)) + int(std::trunc(2.0f * z));
		c = (cell % 2 != 0) ? Color(0.42f, 0.72f, 0.32f, 1.0f) : Color(0.6f, 0.8f, 0.42f, 1.0f);
	}
	if (hypot2((x - 22.0f) / 14.0f, (z - 1.0f) / 14.0f) < 1.0f) {
		c = toward(c, Color(0.78f, 0.74f, 0.42f, 1.0f), 0.45f);
	}
	const float r = hypot2(x, z);
	if (r > 95.0f) {
		c = toward(c, Color(0.68f, 0.64f, 0.58f, 1.0f), std::min((r - 95.0f) / 15.0f, 0.75f));
	}
	return c;
}

} // namespace

Ref<Image> Player::paint_map_chart() {
	// The colours are worked out row by row on several threads; the image is painted here.
	const int side = MAP_CHART_PIXELS;
	const float last = float(side - 1);
	std::vector<Color> colours(size_t(side) * size_t(side));
	// Each row writes only its own slice of the array, so the rows need no lock. The loop below
	// reads the array straight after, so parallel_for must have finished every row when it
	// returns.
	parallel_for(side, [&colours, side, last](int p_j) {
		for (int i = 0; i < side; i++) {
			const float x = (float(i) / last - 0.5f) * CHART_WORLD_SPAN;
			const float z = (float(p_j) / last - 0.5f) * CHART_WORLD_SPAN;
			colours[size_t(p_j) * size_t(side) + size_t(i)] = chart_colour(x, z);
		}
	});
	Ref<Image> image = Image::create_empty(side, side, false, Image::FORMAT_RGBA8);
	for (int j = 0; j < side; j++) {
		for (int i = 0; i < side; i++) {
			image->set_pixel(i, j, colours[size_t(j) * size_t(side) + size_t(i)]);
		}
	}
	return image;
}

} // namespace godot
