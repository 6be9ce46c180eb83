#include "props/cabin_life.h"

#include "world/sky_cycle.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/light3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

float CabinLife::get_window_glow_energy(int p_index) const {
	if (p_index < 0 || p_index >= WINDOW_COUNT || glow_materials[p_index].is_null()) {
		return 0.0f;
	}
	return glow_materials[p_index]->get_emission_energy_multiplier();
}

float CabinLife::get_porch_energy() const {
	return porch_light ? porch_light->get_param(Light3D::PARAM_ENERGY) : 0.0f;
}

bool CabinLife::get_smoke_enabled() const {
	return smoke && smoke->is_emitting();
}

int CabinLife::get_smoke_amount() const {
	return smoke_amount;
}

float CabinLife::get_roof_snow_level() const {
	return roof_snow_level;
}

float CabinLife::get_frost_level() const {
	return frost_level;
}

float CabinLife::get_icicle_level() const {
	return icicle_level;
}

int CabinLife::get_icicle_count() const {
	return static_cast<int>(icicles.size());
}

float CabinLife::get_wreath_sway() const {
	return wreath_sway;
}

void CabinLife::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_window_glow_energy", "index"), &CabinLife::get_window_glow_energy);
	ClassDB::bind_method(D_METHOD("get_porch_energy"), &CabinLife::get_porch_energy);
	ClassDB::bind_method(D_METHOD("get_smoke_enabled"), &CabinLife::get_smoke_enabled);
	ClassDB::bind_method(D_METHOD("get_smoke_amount"), &CabinLife::get_smoke_amount);
	ClassDB::bind_method(D_METHOD("get_roof_snow_level"), &CabinLife::get_roof_snow_level);
	ClassDB::bind_method(D_METHOD("get_frost_level"), &CabinLife::get_frost_level);
	ClassDB::bind_method(D_METHOD("get_icicle_level"), &CabinLife::get_icicle_level);
	ClassDB::bind_method(D_METHOD("get_icicle_count"), &CabinLife::get_icicle_count);
	ClassDB::bind_method(D_METHOD("get_wreath_sway"), &CabinLife::get_wreath_sway);
}

} // namespace godot
