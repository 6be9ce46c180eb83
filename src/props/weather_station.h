#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class WeatherStation : public Node3D {
	GDCLASS(WeatherStation, Node3D)

protected:
	static void _bind_methods();
};

} // namespace godot
