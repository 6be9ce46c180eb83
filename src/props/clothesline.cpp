#include "props/clothesline.h"

#include "world/sky_cycle.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

bool Clothesline::get_clothes_hung() const {
	return clothes_hung;
}

float Clothesline::get_wet_level() const {
	return wet_level;
}

float Clothesline::get_snow_level() const {
	return snow_level;
}

bool Clothesline::get_drips_emitting() const {
	return drips && drips->is_emitting();
}

void Clothesline::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_clothes_hung"), &Clothesline::get_clothes_hung);
	ClassDB::bind_method(D_METHOD("get_wet_level"), &Clothesline::get_wet_level);
	ClassDB::bind_method(D_METHOD("get_snow_level"), &Clothesline::get_snow_level);
	ClassDB::bind_method(D_METHOD("get_drips_emitting"), &Clothesline::get_drips_emitting);
}

} // namespace godot
