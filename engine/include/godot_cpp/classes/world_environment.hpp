#pragma once

#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/node.hpp>

namespace godot {

class CameraAttributes;

class WorldEnvironment : public Node {
	GDCLASS(WorldEnvironment, Node)

	Ref<Environment> _environment;
	Ref<Resource> _camera_attributes;

protected:
	static void _bind_methods();

public:
	void set_environment(const Ref<Environment> &p_environment) { _environment = p_environment; }
	Ref<Environment> get_environment() const { return _environment; }
	void set_camera_attributes(const Ref<Resource> &p_attributes) { _camera_attributes = p_attributes; }
	Ref<Resource> get_camera_attributes() const { return _camera_attributes; }
};

} // namespace godot
