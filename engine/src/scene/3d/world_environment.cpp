/*
 * Stores the environment and camera attributes resources for a WorldEnvironment node and publishes
 * each as an object property.
 */
#include <godot_cpp/classes/world_environment.hpp>

#include <godot_cpp/classes/camera_attributes.hpp>
#include <godot_cpp/classes/environment.hpp>

#include "core/bind_setget.hpp"

namespace godot {

WorldEnvironment::WorldEnvironment() = default;
WorldEnvironment::~WorldEnvironment() = default;

// Shares the resource by counted reference instead of duplicating it, so later edits to it are
// visible to every holder; null clears the slot.
void WorldEnvironment::set_environment(const Ref<Environment> &p_environment) {
	_environment = p_environment;
}

Ref<Environment> WorldEnvironment::get_environment() const {
	return _environment;
}

void WorldEnvironment::set_camera_attributes(const Ref<CameraAttributes> &p_attributes) {
	_camera_attributes = p_attributes;
}

Ref<CameraAttributes> WorldEnvironment::get_camera_attributes() const {
	return _camera_attributes;
}

void WorldEnvironment::_bind_methods() {
	// The setter and getter are passed as bare identifiers, so they must be members of the class
	// named first.
	STANDIN_BIND_PROPERTY(WorldEnvironment, OBJECT, "environment", set_environment, get_environment)
	STANDIN_BIND_PROPERTY(WorldEnvironment, OBJECT, "camera_attributes", set_camera_attributes, get_camera_attributes)
}

} // namespace godot
