#include "props/scarecrow.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Scarecrow::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_adjust_count"), &Scarecrow::get_adjust_count);
	ClassDB::bind_method(D_METHOD("get_crows_visible"), &Scarecrow::get_crows_visible);
	ClassDB::bind_method(D_METHOD("get_hat_tilt"), &Scarecrow::get_hat_tilt);
	ClassDB::bind_method(D_METHOD("get_crow_angle"), &Scarecrow::get_crow_angle);
}

float Scarecrow::get_hat_tilt() const {
	return hat ? hat->get_rotation().x : 0.0f;
}

} // namespace godot
