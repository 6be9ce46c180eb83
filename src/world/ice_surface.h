#pragma once

#include <godot_cpp/classes/static_body3d.hpp>

namespace godot {

class IceSurface : public StaticBody3D {
	GDCLASS(IceSurface, StaticBody3D)

public:
	// Set while the lake's ice plane carries walkers (snow at 0.85 or more); the terrain's frozen-lake
	// test reads it.
	bool ice_active = false;

protected:
	static void _bind_methods();
};

} // namespace godot
