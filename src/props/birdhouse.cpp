#include "props/birdhouse.h"

#include "world/sky_cycle.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

int Birdhouse::get_birds_visible() const {
	return birds_visible;
}

int Birdhouse::get_peeks() const {
	return peeks;
}

void Birdhouse::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_birds_visible"), &Birdhouse::get_birds_visible);
	ClassDB::bind_method(D_METHOD("get_peeks"), &Birdhouse::get_peeks);
}

} // namespace godot
