#pragma once

// Candidate picks and small helpers shared by the sections of the scatter.

#include "kit/random.h"

#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <random>

namespace godot {
namespace scatter_picks {

// Relative radius base + span·U of each home-lake lobe for one section, in the lobe order A, B, D,
// then the waist ellipse C (one radius per axis, z drawn first) with its own half axes.
struct LobeRule {
	float disc_base[3];
	float disc_span[3];
	float ellipse_base;
	float ellipse_span;
	float ellipse_radius_z;
	float ellipse_radius_x;
};

// A point around the home lake: an angle, a lobe choice, then the lobe's relative radius.
inline Vector2 lobe_pick(std::mt19937 &p_rng, const LobeRule &p_rule) {
	const float a = 6.2831f * rand_unit(p_rng);
	const float k = 4.0f * rand_unit(p_rng);
	int disc = -1;
	if (k < 1.4f) {
		disc = 0;
	} else if (k < 2.4f) {
		disc = 1;
	} else if (k < 3.2f) {
		disc = 2;
	}
	if (disc >= 0) {
		static const float CENTRE_X[3] = { -14.0f, 16.0f, -15.0f };
		static const float CENTRE_Z[3] = { 66.0f, 56.0f, 8.0f };
		static const float RADIUS[3] = { 44.0f, 32.0f, 22.0f };
		const float r = p_rule.disc_base[disc] + p_rule.disc_span[disc] * rand_unit(p_rng);
		return Vector2(CENTRE_X[disc] + RADIUS[disc] * r * std::cos(a), CENTRE_Z[disc] + RADIUS[disc] * r * std::sin(a));
	}
	const float r_z = p_rule.ellipse_base + p_rule.ellipse_span * rand_unit(p_rng);
	const float r_x = p_rule.ellipse_base + p_rule.ellipse_span * rand_unit(p_rng);
	return Vector2(-6.0f + p_rule.ellipse_radius_x * r_x * std::cos(a), 26.0f + p_rule.ellipse_radius_z * r_z * std::sin(a));
}

// Half the side of the square the uniform picks cover: the outer 14 % of the terrain stays empty.
inline float scatter_bound(float p_terrain_size) {
	return 0.86f * p_terrain_size / 2.0f;
}

// The point of a uniform pick from its two draws, z's first.
inline Vector2 uniform_point(float p_u_z, float p_u_x, float p_bound) {
	const float z = 2.0f * p_bound * p_u_z - p_bound;
	const float x = 2.0f * p_bound * p_u_x - p_bound;
	return Vector2(x, z);
}

// z first, then x, each uniform over [-p_bound, p_bound).
inline Vector2 uniform_pick(std::mt19937 &p_rng, float p_bound) {
	const float u_z = rand_unit(p_rng);
	return uniform_point(u_z, rand_unit(p_rng), p_bound);
}

inline float distance(float p_x, float p_z, const Vector2 &p_to) {
	const float dx = p_x - p_to.x;
	const float dz = p_z - p_to.y;
	return std::sqrt(dx * dx + dz * dz);
}

} // namespace scatter_picks
} // namespace godot
