/*
 * Stores the look of a 3D scene's surroundings: background, ambient light, reflections, tone
 * mapping, fog, glow and colour adjustment. Apart from the sky, each property is a private field
 * with an inline setter and getter that pass the value through without clamping it or telling
 * anyone of the change. The inline setters do not act on each other: switching a feature on leaves
 * its parameters alone, and setting a parameter does not switch the feature on. Numeric settings
 * cross the interface as double and are kept as float.
 */
#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/variant/color.hpp>

namespace godot {

// A declaration is enough to name Ref<Sky> in a member or a signature. Code that creates, copies
// or releases such a Ref needs the full type, so it belongs in the source file and not inline
// here.
class Sky;

class Environment : public Resource {
	GDCLASS(Environment, Resource)

public:
	// The values are numbered by position, from BG_CLEAR_COLOR = 0 to BG_CAMERA_FEED = 5, so a
	// mode inserted in the middle renumbers those after it. BG_MAX is the count, 6, and not a mode
	// to set.
	enum BGMode {
		BG_CLEAR_COLOR,
		BG_COLOR,
		BG_SKY,
		BG_CANVAS,
		BG_KEEP,
		BG_CAMERA_FEED,
		BG_MAX,
	};
	// Zero means "follow the background" and DISABLED is 1, so a test for "off" has to compare
	// with the named value and not with zero.
	enum AmbientSource {
		AMBIENT_SOURCE_BG,
		AMBIENT_SOURCE_DISABLED,
		AMBIENT_SOURCE_COLOR,
		AMBIENT_SOURCE_SKY,
	};
	// Matches AmbientSource only in its first two values: the sky is 2 here but 3 there, so a
	// number from one enum must not be cast to the other.
	enum ReflectionSource {
		REFLECTION_SOURCE_BG,
		REFLECTION_SOURCE_DISABLED,
		REFLECTION_SOURCE_SKY,
	};
	enum ToneMapper {
		TONE_MAPPER_LINEAR,
		TONE_MAPPER_REINHARDT,
		TONE_MAPPER_FILMIC,
		TONE_MAPPER_ACES,
	};

private:
	BGMode _background_mode = BG_CLEAR_COLOR;
	Color _background_color = Color(0, 0, 0, 1);
	float _background_energy_multiplier = 1.0f;
	// Null in a new environment. The Ref shares ownership, so the sky lives at least as long as it
	// is held here, whichever background mode is set.
	Ref<Sky> _sky;
	AmbientSource _ambient_source = AMBIENT_SOURCE_BG;
	Color _ambient_color = Color(0, 0, 0, 1);
	float _ambient_energy = 1.0f;
	// A ratio, so its meaningful range is 0 to 1; the setter stores other values unchanged.
	float _ambient_sky_contribution = 1.0f;
	ReflectionSource _reflection_source = REFLECTION_SOURCE_BG;
	ToneMapper _tonemap_mode = TONE_MAPPER_LINEAR;
	float _tonemap_exposure = 1.0f;
	float _tonemap_white = 1.0f;
	// Fog starts switched off with a density of 0.01 already in place, so set_fog_enabled(true)
	// alone gives a non-zero density.
	bool _fog_enabled = false;
	float _fog_density = 0.01f;
	Color _fog_light_color = Color(0.518f, 0.553f, 0.608f, 1);
	float _fog_light_energy = 1.0f;
	float _fog_sun_scatter = 0.0f;
	float _fog_height = 0.0f;
	float _fog_height_density = 0.0f;
	float _fog_sky_affect = 1.0f;
	bool _glow_enabled = false;
	float _glow_intensity = 0.8f;
	float _glow_strength = 1.0f;
	float _glow_bloom = 0.0f;
	bool _ssr_enabled = false;
	bool _ssao_enabled = false;
	bool _ssil_enabled = false;
	bool _sdfgi_enabled = false;
	bool _volumetric_fog_enabled = false;
	float _volumetric_fog_density = 0.05f;
	// The three factors below start at 1.0, which is neutral, so switching adjustments on changes
	// nothing until one of them is set.
	bool _adjustment_enabled = false;
	float _adjustment_brightness = 1.0f;
	float _adjustment_contrast = 1.0f;
	float _adjustment_saturation = 1.0f;

protected:
	static void _bind_methods();

public:
	// Out of line, so that the header only names what the generated one names.
	Environment();
	// Destroying the object releases _sky, which needs Sky to be a complete type; an inline
	// destructor would make each user of this header include the sky's header too.
	~Environment() override;

	void set_background(BGMode p_mode) { _background_mode = p_mode; }
	BGMode get_background() const { return _background_mode; }
	void set_bg_color(const Color &p_color) { _background_color = p_color; }
	Color get_bg_color() const { return _background_color; }
	// The double is narrowed to float, so a value may not come back exactly: 0.1 is returned as
	// about 0.1000000015. Compare such values with a tolerance. The same holds for the other
	// numeric setters of this class.
	void set_bg_energy_multiplier(double p_energy) { _background_energy_multiplier = p_energy; }
	double get_bg_energy_multiplier() const { return _background_energy_multiplier; }
	// Not inline like its neighbours, because assigning the Ref works on a Sky object, whose type
	// is incomplete here.
	void set_sky(const Ref<Sky> &p_sky);
	Ref<Sky> get_sky() const;
	void set_ambient_source(AmbientSource p_source) { _ambient_source = p_source; }
	AmbientSource get_ambient_source() const { return _ambient_source; }
	void set_ambient_light_color(const Color &p_color) { _ambient_color = p_color; }
	Color get_ambient_light_color() const { return _ambient_color; }
	void set_ambient_light_energy(double p_energy) { _ambient_energy = p_energy; }
	double get_ambient_light_energy() const { return _ambient_energy; }
	void set_ambient_light_sky_contribution(double p_ratio) { _ambient_sky_contribution = p_ratio; }
	double get_ambient_light_sky_contribution() const { return _ambient_sky_contribution; }
	void set_reflection_source(ReflectionSource p_source) { _reflection_source = p_source; }
	ReflectionSource get_reflection_source() const { return _reflection_source; }
	void set_tonemapper(ToneMapper p_mode) { _tonemap_mode = p_mode; }
	ToneMapper get_tonemapper() const { return _tonemap_mode; }
	void set_tonemap_exposure(double p_exposure) { _tonemap_exposure = p_exposure; }
	double get_tonemap_exposure() const { return _tonemap_exposure; }
	void set_tonemap_white(double p_white) { _tonemap_white = p_white; }
	double get_tonemap_white() const { return _tonemap_white; }
	void set_fog_enabled(bool p_enabled) { _fog_enabled = p_enabled; }
	bool is_fog_enabled() const { return _fog_enabled; }
	void set_fog_density(double p_density) { _fog_density = p_density; }
	double get_fog_density() const { return _fog_density; }
	void set_fog_light_color(const Color &p_color) { _fog_light_color = p_color; }
	Color get_fog_light_color() const { return _fog_light_color; }
	void set_fog_light_energy(double p_energy) { _fog_light_energy = p_energy; }
	double get_fog_light_energy() const { return _fog_light_energy; }
	void set_fog_sun_scatter(double p_amount) { _fog_sun_scatter = p_amount; }
	double get_fog_sun_scatter() const { return _fog_sun_scatter; }
	void set_fog_height(double p_height) { _fog_height = p_height; }
	double get_fog_height() const { return _fog_height; }
	void set_fog_height_density(double p_density) { _fog_height_density = p_density; }
	double get_fog_height_density() const { return _fog_height_density; }
	void set_fog_sky_affect(double p_affect) { _fog_sky_affect = p_affect; }
	double get_fog_sky_affect() const { return _fog_sky_affect; }
	void set_glow_enabled(bool p_enabled) { _glow_enabled = p_enabled; }
	bool is_glow_enabled() const { return _glow_enabled; }
	void set_glow_intensity(double p_intensity) { _glow_intensity = p_intensity; }
	double get_glow_intensity() const { return _glow_intensity; }
	void set_glow_strength(double p_strength) { _glow_strength = p_strength; }
	double get_glow_strength() const { return _glow_strength; }
	void set_glow_bloom(double p_amount) { _glow_bloom = p_amount; }
	double get_glow_bloom() const { return _glow_bloom; }
	// This switch and the four like it below are independent flags; turning one on does not turn
	// another off.
	void set_ssr_enabled(bool p_enabled) { _ssr_enabled = p_enabled; }
	bool is_ssr_enabled() const { return _ssr_enabled; }
	void set_ssao_enabled(bool p_enabled) { _ssao_enabled = p_enabled; }
	bool is_ssao_enabled() const { return _ssao_enabled; }
	void set_ssil_enabled(bool p_enabled) { _ssil_enabled = p_enabled; }
	bool is_ssil_enabled() const { return _ssil_enabled; }
	void set_sdfgi_enabled(bool p_enabled) { _sdfgi_enabled = p_enabled; }
	bool is_sdfgi_enabled() const { return _sdfgi_enabled; }
	void set_volumetric_fog_enabled(bool p_enabled) { _volumetric_fog_enabled = p_enabled; }
	bool is_volumetric_fog_enabled() const { return _volumetric_fog_enabled; }
	void set_volumetric_fog_density(double p_density) { _volumetric_fog_density = p_density; }
	double get_volumetric_fog_density() const { return _volumetric_fog_density; }
	void set_adjustment_enabled(bool p_enabled) { _adjustment_enabled = p_enabled; }
	bool is_adjustment_enabled() const { return _adjustment_enabled; }
	void set_adjustment_brightness(double p_value) { _adjustment_brightness = p_value; }
	double get_adjustment_brightness() const { return _adjustment_brightness; }
	void set_adjustment_contrast(double p_value) { _adjustment_contrast = p_value; }
	double get_adjustment_contrast() const { return _adjustment_contrast; }
	void set_adjustment_saturation(double p_value) { _adjustment_saturation = p_value; }
	double get_adjustment_saturation() const { return _adjustment_saturation; }
};

} // namespace godot

// The casts need the complete class above, since they name its nested enums; an enum added to the
// class and used in a bound method needs a line here as well.
VARIANT_ENUM_CAST(godot::Environment::BGMode);
VARIANT_ENUM_CAST(godot::Environment::AmbientSource);
VARIANT_ENUM_CAST(godot::Environment::ReflectionSource);
VARIANT_ENUM_CAST(godot::Environment::ToneMapper);
