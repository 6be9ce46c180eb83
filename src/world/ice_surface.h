#pragma once

#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>

namespace godot {

class SkyCycle;

// The walkable ice of frozen lakes: an invisible, endless plane just above the water, switched on and off
// by the sky's snow with some hysteresis so that it does not flicker while the weather eases. The sky
// creates it as its own child.
class IceSurface : public StaticBody3D {
	GDCLASS(IceSurface, StaticBody3D)

public:
	static constexpr float PLANE_HEIGHT = -0.54f;
	static constexpr float FREEZE_AT = 0.85f;
	static constexpr float THAW_AT = 0.70f;

	CollisionShape3D *plane = nullptr;
	SkyCycle *sky = nullptr;
	// Set while the plane carries walkers; the terrain's frozen-lake test reads it.
	bool ice_active = false;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	bool is_ice_active() const { return ice_active; }
	void set_ice_active(bool p_active);
};

} // namespace godot
