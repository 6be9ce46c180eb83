#pragma once

#include <godot_cpp/classes/light3d.hpp>

namespace godot {

// Range and attenuation are the Light3D parameters PARAM_RANGE and PARAM_ATTENUATION, reachable as the
// properties "omni_range" and "omni_attenuation". The software renderer does not light with it.
class OmniLight3D : public Light3D {
	GDCLASS(OmniLight3D, Light3D)

public:
	enum ShadowMode {
		SHADOW_DUAL_PARABOLOID = 0,
		SHADOW_CUBE = 1,
	};

private:
	ShadowMode _shadow_mode = SHADOW_CUBE;

protected:
	static void _bind_methods();

public:
	OmniLight3D();
	void set_shadow_mode(ShadowMode p_mode) { _shadow_mode = p_mode; }
	ShadowMode get_shadow_mode() const { return _shadow_mode; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::OmniLight3D::ShadowMode);
