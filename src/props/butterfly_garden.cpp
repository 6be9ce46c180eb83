#include "props/butterfly_garden.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

int ButterflyGarden::get_visible_count() const {
	return visible_count;
}

int ButterflyGarden::get_landed_count() const {
	return landed_count;
}

int ButterflyGarden::get_count() const {
	return BUTTERFLY_COUNT;
}

void ButterflyGarden::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_visible_count"), &ButterflyGarden::get_visible_count);
	ClassDB::bind_method(D_METHOD("get_landed_count"), &ButterflyGarden::get_landed_count);
	ClassDB::bind_method(D_METHOD("get_count"), &ButterflyGarden::get_count);
}

} // namespace godot
