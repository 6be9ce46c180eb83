#include "props/cabin_sign.h"

#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

int CabinSign::get_knocks() const {
	return knocks;
}

bool CabinSign::is_knocking() const {
	return knock_timer > 0.0f;
}

void CabinSign::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_knocks"), &CabinSign::get_knocks);
	ClassDB::bind_method(D_METHOD("is_knocking"), &CabinSign::is_knocking);
}

} // namespace godot
