#pragma once

// How a value follows its target from frame to frame, how a hinged part eases through its swing, and the
// dew's rise and fall over the morning.

namespace godot {

class MeshInstance3D;

// Moves toward p_target by at most p_rate·p_dt and lands exactly on it when closer than that.
float ease_toward(float p_value, float p_target, float p_rate, float p_dt);

// value + (target − value)·(1 − e^(−k·dt)).
float ease_exp(float p_value, float p_target, float p_k, float p_dt);

// The smoothstep p²·(3 − 2p) of p in 0 … 1: the eased pose of a hinged part, the swell of a berry.
float smoothstep_unit(float p_progress);
// p_progress moved toward p_target by p_step and kept within 0 … 1.
float hinge_step(float p_progress, float p_target, float p_step);

// The early-morning dew bell: 0 up to time of day 0.23, rising to 1 at 0.30 and back to 0 at 0.37
// (both ends excluded); 0 at every other time.
float morning_dew_bell(float p_time_of_day);

// Shows each drop while p_dew is above 0.08, scaled to 0.4 + 0.6·p_dew, and hides it otherwise (a
// hidden drop keeps its scale). Returns how many are shown; missing drops are skipped.
int show_dew_drops(MeshInstance3D *const *p_drops, int p_count, float p_dew);

} // namespace godot
