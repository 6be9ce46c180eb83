#pragma once

// The blends the world-building code is written in, in single precision.

namespace godot {
namespace terrain_blend {

inline float clampf(float p_v, float p_lo, float p_hi) {
	return p_v < p_lo ? p_lo : (p_v > p_hi ? p_hi : p_v);
}

// t²·(3 − 2t) with t = clamp((v − a) / (b − a), 0, 1).
inline float smoothstep(float p_a, float p_b, float p_v) {
	float t = clampf((p_v - p_a) / (p_b - p_a), 0.0f, 1.0f);
	return t * t * (3.0f - 2.0f * t);
}

inline float fade(float p_a, float p_b, float p_v) {
	return 1.0f - smoothstep(p_a, p_b, p_v);
}

inline float lerpf(float p_p, float p_q, float p_w) {
	return p_p + (p_q - p_p) * p_w;
}

} // namespace terrain_blend
} // namespace godot
