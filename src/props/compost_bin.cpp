#include "props/compost_bin.h"

#include "world/sky_cycle.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

int CompostBin::get_turns() const {
	return turns;
}

bool CompostBin::is_steaming() const {
	return steam_timer > 0.0f;
}

bool CompostBin::is_snow_covered() const {
	const SkyCycle *weather = sky.get();
	return weather && weather->snow_amount > SNOW_COVER_ABOVE;
}

void CompostBin::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_turns"), &CompostBin::get_turns);
	ClassDB::bind_method(D_METHOD("is_steaming"), &CompostBin::is_steaming);
	ClassDB::bind_method(D_METHOD("is_snow_covered"), &CompostBin::is_snow_covered);
}

} // namespace godot
