#include "props/cricket_chorus.h"

#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

bool CricketChorus::get_night() const {
	return night;
}

bool CricketChorus::get_hushed() const {
	return hushed;
}

int CricketChorus::get_chirps() const {
	return chirps;
}

void CricketChorus::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_night"), &CricketChorus::get_night);
	ClassDB::bind_method(D_METHOD("get_hushed"), &CricketChorus::get_hushed);
	ClassDB::bind_method(D_METHOD("get_chirps"), &CricketChorus::get_chirps);
}

} // namespace godot
