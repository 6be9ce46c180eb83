/*
 * A node that carries an environment and camera attributes by reference, so several nodes can
 * share one resource. Both classes are only forward declared, and the accessors are defined out of
 * line.
 */
#pragma once

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class CameraAttributes;
class Environment;

class WorldEnvironment : public Node {
	GDCLASS(WorldEnvironment, Node)

	Ref<Environment> _environment;
	Ref<CameraAttributes> _camera_attributes;

protected:
	static void _bind_methods();

public:
	WorldEnvironment();
	~WorldEnvironment() override;
	void set_environment(const Ref<Environment> &p_environment);
	Ref<Environment> get_environment() const;
	void set_camera_attributes(const Ref<CameraAttributes> &p_attributes);
	Ref<CameraAttributes> get_camera_attributes() const;
};

} // namespace godot
