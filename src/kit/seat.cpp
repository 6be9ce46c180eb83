/*
 * Polls E, reading it as up when there is no input singleton, and times creaks with a countdown
 * the caller keeps between frames.
 */
#include "kit/seat.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/input.hpp>

#include <cstdlib>

namespace godot {

bool seat_key_e_down() {
	Input *input = Input::get_singleton();
	return input && input->is_key_pressed(KEY_E);
}

bool seat_physical_key_e_down() {
	Input *input = Input::get_singleton();
	return input && input->is_physical_key_pressed(KEY_E);
}

void tick_seat_creak(float &r_timer, float p_dt, AudioStreamPlayer3D *p_voice, bool p_moving, const Vector3 &p_at, const SeatCreak &p_creak) {
	r_timer -= p_dt;
	if (r_timer > 0.0f) {
		return;
	}
	// A chance without voice or movement still restarts the wait below, so a seat that then starts
	// moving stays silent until it runs out.
	if (p_voice && p_moving) {
		p_voice->set_global_position(p_at);
		// With pitch_step 0.002 the pitch runs from 0.92 to 1.118, as d stops at 99.
		p_voice->set_pitch_scale(0.92f + p_creak.pitch_step * static_cast<float>(std::rand() % 100));
		p_voice->set_volume_db(p_creak.volume_db);
		p_voice->play();
	}
	// Set afresh, not added to, so a long frame's overshoot is dropped and gives one creak at
	// most.
	r_timer = p_creak.wait + p_creak.wait_step * static_cast<float>(std::rand() % 100);
}

} // namespace godot
