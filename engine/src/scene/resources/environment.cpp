/*
 * Registers the properties and enum constants of Environment with the class database, and defines
 * the members that handle its sky. Scripts and saved scenes reach the settings by the names bound
 * here. The sky is held by reference counting, while the other accessors named in the bindings are
 * not defined among these members.
 */
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/sky.hpp>

#include "core/bind_setget.hpp"

namespace godot {

// Each macro line ties together a value type, a property name, a setter and a getter. The property
// name often differs from the accessor names, as with background_energy_multiplier and
// set_bg_energy_multiplier, so a change to one does not carry over to the other.
void Environment::_bind_methods() {
	// The mode is exposed as a plain INT; its named values are the BG_ constants bound below. The
	// same holds for ambient_light_source and the AMBIENT_SOURCE_ constants.
	STANDIN_BIND_PROPERTY(Environment, INT, "background_mode", set_background, get_background)
	STANDIN_BIND_PROPERTY(Environment, COLOR, "background_color", set_bg_color, get_bg_color)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "background_energy_multiplier", set_bg_energy_multiplier, get_bg_energy_multiplier)
	STANDIN_BIND_PROPERTY(Environment, OBJECT, "sky", set_sky, get_sky)
	STANDIN_BIND_PROPERTY(Environment, INT, "ambient_light_source", set_ambient_source, get_ambient_source)
	STANDIN_BIND_PROPERTY(Environment, COLOR, "ambient_light_color", set_ambient_light_color, get_ambient_light_color)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "ambient_light_energy", set_ambient_light_energy, get_ambient_light_energy)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "ambient_light_sky_contribution", set_ambient_light_sky_contribution, get_ambient_light_sky_contribution)
	STANDIN_BIND_PROPERTY(Environment, INT, "reflected_light_source", set_reflection_source, get_reflection_source)
	STANDIN_BIND_PROPERTY(Environment, INT, "tonemap_mode", set_tonemapper, get_tonemapper)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "tonemap_exposure", set_tonemap_exposure, get_tonemap_exposure)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "tonemap_white", set_tonemap_white, get_tonemap_white)
	STANDIN_BIND_PROPERTY(Environment, BOOL, "fog_enabled", set_fog_enabled, is_fog_enabled)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "fog_density", set_fog_density, get_fog_density)
	STANDIN_BIND_PROPERTY(Environment, COLOR, "fog_light_color", set_fog_light_color, get_fog_light_color)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "fog_light_energy", set_fog_light_energy, get_fog_light_energy)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "fog_sun_scatter", set_fog_sun_scatter, get_fog_sun_scatter)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "fog_height", set_fog_height, get_fog_height)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "fog_height_density", set_fog_height_density, get_fog_height_density)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "fog_sky_affect", set_fog_sky_affect, get_fog_sky_affect)
	STANDIN_BIND_PROPERTY(Environment, BOOL, "glow_enabled", set_glow_enabled, is_glow_enabled)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "glow_intensity", set_glow_intensity, get_glow_intensity)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "glow_strength", set_glow_strength, get_glow_strength)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "glow_bloom", set_glow_bloom, get_glow_bloom)
	STANDIN_BIND_PROPERTY(Environment, BOOL, "ssr_enabled", set_ssr_enabled, is_ssr_enabled)
	STANDIN_BIND_PROPERTY(Environment, BOOL, "ssao_enabled", set_ssao_enabled, is_ssao_enabled)
	STANDIN_BIND_PROPERTY(Environment, BOOL, "ssil_enabled", set_ssil_enabled, is_ssil_enabled)
	STANDIN_BIND_PROPERTY(Environment, BOOL, "sdfgi_enabled", set_sdfgi_enabled, is_sdfgi_enabled)
	STANDIN_BIND_PROPERTY(Environment, BOOL, "volumetric_fog_enabled", set_volumetric_fog_enabled, is_volumetric_fog_enabled)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "volumetric_fog_density", set_volumetric_fog_density, get_volumetric_fog_density)
	STANDIN_BIND_PROPERTY(Environment, BOOL, "adjustment_enabled", set_adjustment_enabled, is_adjustment_enabled)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "adjustment_brightness", set_adjustment_brightness, get_adjustment_brightness)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "adjustment_contrast", set_adjustment_contrast, get_adjustment_contrast)
	STANDIN_BIND_PROPERTY(Environment, FLOAT, "adjustment_saturation", set_adjustment_saturation, get_adjustment_saturation)
	BIND_ENUM_CONSTANT(BG_CLEAR_COLOR);
	BIND_ENUM_CONSTANT(BG_COLOR);
	BIND_ENUM_CONSTANT(BG_SKY);
	// Constants are registered by name with their value, so the order of these lines carries no
	// meaning. A new enum value needs its own line before scripts can use its name.
	BIND_ENUM_CONSTANT(AMBIENT_SOURCE_BG);
	BIND_ENUM_CONSTANT(AMBIENT_SOURCE_DISABLED);
	BIND_ENUM_CONSTANT(AMBIENT_SOURCE_COLOR);
	BIND_ENUM_CONSTANT(AMBIENT_SOURCE_SKY);
}

// Defined where sky.hpp is included, because code that may release a Ref<Sky> needs the complete
// Sky type.
Environment::Environment() = default;

// Releases this object's reference to the sky; the Sky itself lives on while another Ref holds it.
Environment::~Environment() = default;

// Shares the sky instead of duplicating it, so later edits to that Sky are seen through this
// environment too. The previous reference is dropped, and a null Ref leaves the environment
// without a sky. No signal is sent from here.
void Environment::set_sky(const Ref<Sky> &p_sky) {
	_sky = p_sky;
}

// Returns another counted reference to the same object, null if no sky is set.
Ref<Sky> Environment::get_sky() const {
	return _sky;
}

} // namespace godot
