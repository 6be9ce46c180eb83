#include <godot_cpp/classes/world_environment.hpp>

#include "core/bind_setget.hpp"

namespace godot {

void WorldEnvironment::_bind_methods() {
	STANDIN_BIND_PROPERTY(WorldEnvironment, OBJECT, "environment", set_environment, get_environment)
	STANDIN_BIND_PROPERTY(WorldEnvironment, OBJECT, "camera_attributes", set_camera_attributes, get_camera_attributes)
}

} // namespace godot
