#include "props/camp_gear.h"

#include "world/sky_cycle.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

bool CampGear::get_lamp_on() const {
	return lamp_on;
}

void CampGear::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_lamp_on"), &CampGear::get_lamp_on);
}

} // namespace godot
