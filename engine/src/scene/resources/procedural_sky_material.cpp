/*
 * Publishes the script-facing properties of ProceduralSkyMaterial: colours and curves for the sky
 * and the ground, the sun's angle and falloff, and the debanding switch. Each entry ties a value
 * type and a quoted name to a setter and getter pair.
 */
#include <godot_cpp/classes/procedural_sky_material.hpp>

#include "core/bind_setget.hpp"

namespace godot {

void ProceduralSkyMaterial::_bind_methods() {
	// The quoted name is the property's public name and is independent of the C++ methods beside
	// it: changing the string renames the property, changing a method name does not.
	STANDIN_BIND_PROPERTY(ProceduralSkyMaterial, COLOR, "sky_top_color", set_sky_top_color, get_sky_top_color)
	STANDIN_BIND_PROPERTY(ProceduralSkyMaterial, COLOR, "sky_horizon_color", set_sky_horizon_color, get_sky_horizon_color)
	STANDIN_BIND_PROPERTY(ProceduralSkyMaterial, FLOAT, "sky_curve", set_sky_curve, get_sky_curve)
	STANDIN_BIND_PROPERTY(ProceduralSkyMaterial, FLOAT, "sky_energy_multiplier", set_sky_energy_multiplier, get_sky_energy_multiplier)
	STANDIN_BIND_PROPERTY(ProceduralSkyMaterial, COLOR, "ground_bottom_color", set_ground_bottom_color, get_ground_bottom_color)
	STANDIN_BIND_PROPERTY(ProceduralSkyMaterial, COLOR, "ground_horizon_color", set_ground_horizon_color, get_ground_horizon_color)
	STANDIN_BIND_PROPERTY(ProceduralSkyMaterial, FLOAT, "ground_curve", set_ground_curve, get_ground_curve)
	STANDIN_BIND_PROPERTY(ProceduralSkyMaterial, FLOAT, "ground_energy_multiplier", set_ground_energy_multiplier, get_ground_energy_multiplier)
	STANDIN_BIND_PROPERTY(ProceduralSkyMaterial, FLOAT, "sun_angle_max", set_sun_angle_max, get_sun_angle_max)
	STANDIN_BIND_PROPERTY(ProceduralSkyMaterial, FLOAT, "sun_curve", set_sun_curve, get_sun_curve)
	STANDIN_BIND_PROPERTY(ProceduralSkyMaterial, BOOL, "use_debanding", set_use_debanding, get_use_debanding)
}

} // namespace godot
