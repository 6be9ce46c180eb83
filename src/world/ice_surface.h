#pragma once

#include <godot_cpp/classes/static_body3d.hpp>

namespace godot {

class IceSurface : public StaticBody3D {
	GDCLASS(IceSurface, StaticBody3D)

protected:
	static void _bind_methods();
};

} // namespace godot
