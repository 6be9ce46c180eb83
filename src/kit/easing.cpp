/*
 * Computes eased values from the current value and the time step, keeping no state, so the caller
 * stores each result and passes it back next frame. The dew bell's strength is a fit input for
 * show_dew_drops.
 */
#include "kit/easing.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

float ease_toward(float p_value, float p_target, float p_rate, float p_dt) {
	const float step = p_rate * p_dt;
	const float gap = p_target - p_value;
	// Landing on the target prevents jitter around it: with a step of 0.1, 0.95 toward 1 gives
	// exactly 1, while 0.5 gives 0.6.
	if (std::fabs(gap) <= step) {
		return p_target;
	}
	return gap > 0.0f ? p_value + step : p_value - step;
}

// The remaining gap shrinks by e^(-k·dt), so two half steps equal one whole step and the frame
// rate does not matter. With k 5 and dt 0.1, about 39% of the gap is closed.
float ease_exp(float p_value, float p_target, float p_k, float p_dt) {
	return p_value + (p_target - p_value) * (1.0f - std::exp(-p_k * p_dt));
}

// The input is not clamped, so the caller must keep it within 0 and 1; 0.25 gives 0.15625.
float smoothstep_unit(float p_progress) {
	return p_progress * p_progress * (3.0f - 2.0f * p_progress);
}

float hinge_step(float p_progress, float p_target, float p_step) {
	const float moved = p_target > p_progress ? p_progress + p_step : p_progress - p_step;
	return std::clamp(moved, 0.0f, 1.0f);
}

float morning_dew_bell(float p_time_of_day) {
	// Written as a negation so that NaN also gives 0.
	if (!(p_time_of_day > 0.23f && p_time_of_day < 0.37f)) {
		return 0.0f;
	}
	// Half a sine wave over a width of 0.14: at 0.265 a quarter of it has passed, giving about
	// 0.71.
	return std::sin(3.14159f * (p_time_of_day - 0.23f) / 0.14f);
}

int show_dew_drops(MeshInstance3D *const *p_drops, int p_count, float p_dew) {
	const bool shown = p_dew > 0.08f;
	// A dew of 0.5 gives scale 0.7; just above the threshold a drop appears at about 0.45, not
	// from nothing.
	const float scale = 0.4f + 0.6f * p_dew;
	int count = 0;
	for (int i = 0; i < p_count; i++) {
		MeshInstance3D *drop = p_drops[i];
		if (!drop) {
			continue;
		}
		drop->set_visible(shown);
		if (shown) {
			drop->set_scale(Vector3(scale, scale, scale));
			count++;
		}
	}
	return count;
}

} // namespace godot
