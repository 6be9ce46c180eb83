#include "props/camp_guitar.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

bool CampGuitar::get_playing() const {
	return playing;
}

int CampGuitar::get_times() const {
	return times;
}

bool CampGuitar::get_tune_ready() const {
	return tune_stream.is_valid();
}

void CampGuitar::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_playing"), &CampGuitar::get_playing);
	ClassDB::bind_method(D_METHOD("get_times"), &CampGuitar::get_times);
	ClassDB::bind_method(D_METHOD("get_tune_ready"), &CampGuitar::get_tune_ready);
}

} // namespace godot
