#pragma once

#include <godot_cpp/classes/cpu_particles3d.hpp>

namespace godot {

// The glow a walker takes from the glowing mushrooms: a trail that starts the first frame the walker is
// near one, keeps going for p_linger seconds after the last such frame, then stops. One frame of it:
// r_time_left counts the lingering down; r_trail, made by p_build the first time the trail runs, is
// answered while it runs, and stopped, with null answered, once it has died out. The walker sets how
// strongly the running trail emits.
template <class F>
CPUParticles3D *mushroom_glow_frame(CPUParticles3D *&r_trail, float &r_time_left, bool p_near, float p_linger, float p_delta, F p_build) {
	if (p_near) {
		r_time_left = p_linger - p_delta;
	} else if (r_time_left > 0.0f) {
		r_time_left -= p_delta;
	} else {
		if (r_trail && r_trail->is_emitting()) {
			r_trail->set_emitting(false);
		}
		return nullptr;
	}
	if (!r_trail) {
		p_build();
	}
	return r_trail;
}

} // namespace godot
