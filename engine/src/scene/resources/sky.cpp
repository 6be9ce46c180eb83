/*
 * Stores a sky's material as a shared reference and registers it as a property next to radiance
 * size and process mode.
 */
#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/sky.hpp>

#include "core/bind_setget.hpp"

namespace godot {

void Sky::_bind_methods(){
	STANDIN_BIND_PROPERTY(Sky, OBJECT, "sky_material", set_material, get_material)
			STANDIN_BIND_PROPERTY(Sky, INT, "radiance_size", set_radiance_size, get_radiance_size)
					STANDIN_BIND_PROPERTY(Sky, INT, "process_mode", set_process_mode, get_process_mode)
}

// Defined where material.hpp is included, since destroying a Ref requires the full Material type.
Sky::Sky() = default;

Sky::~Sky() = default;

void Sky::set_material(const Ref<Material> &p_material) {
	_sky_material = p_material;
}

Ref<Material> Sky::get_material() const {
	return _sky_material;
}

} // namespace godot
