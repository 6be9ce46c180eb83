#include "props/campfire.h"

#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

int Campfire::get_roast_state() const {
	return roast_state;
}

float Campfire::get_roast_time() const {
	return roast_time;
}

int Campfire::get_roast_stage() const {
	if (roast_time < GOLDEN_AFTER) {
		return 0;
	}
	return roast_time < BURNT_AFTER ? 1 : 2;
}

int Campfire::get_golden_count() const {
	return golden_count;
}

int Campfire::get_burnt_count() const {
	return burnt_count;
}

bool Campfire::get_roast_visible() const {
	return roast_rig && roast_rig->is_visible();
}

void Campfire::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_roast_state"), &Campfire::get_roast_state);
	ClassDB::bind_method(D_METHOD("get_roast_time"), &Campfire::get_roast_time);
	ClassDB::bind_method(D_METHOD("get_roast_stage"), &Campfire::get_roast_stage);
	ClassDB::bind_method(D_METHOD("get_golden_count"), &Campfire::get_golden_count);
	ClassDB::bind_method(D_METHOD("get_burnt_count"), &Campfire::get_burnt_count);
	ClassDB::bind_method(D_METHOD("get_roast_visible"), &Campfire::get_roast_visible);
}

} // namespace godot
