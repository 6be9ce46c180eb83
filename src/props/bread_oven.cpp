#include "props/bread_oven.h"

#include "world/sky_cycle.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

bool BreadOven::is_baking() const {
	return baking;
}

int BreadOven::get_bakes() const {
	return bakes;
}

bool BreadOven::has_bread() const {
	return bread_node && bread_node->is_visible();
}

void BreadOven::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_baking"), &BreadOven::is_baking);
	ClassDB::bind_method(D_METHOD("get_bakes"), &BreadOven::get_bakes);
	ClassDB::bind_method(D_METHOD("has_bread"), &BreadOven::has_bread);
}

} // namespace godot
