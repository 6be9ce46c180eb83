#include <godot_cpp/classes/sky.hpp>

#include "core/bind_setget.hpp"

namespace godot {

void Sky::_bind_methods() {
	STANDIN_BIND_PROPERTY(Sky, OBJECT, "sky_material", set_material, get_material)
	STANDIN_BIND_PROPERTY(Sky, INT, "radiance_size", set_radiance_size, get_radiance_size)
	STANDIN_BIND_PROPERTY(Sky, INT, "process_mode", set_process_mode, get_process_mode)
}

} // namespace godot
