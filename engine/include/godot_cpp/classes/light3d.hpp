/*
 * The data of 3D lights: a base with a table of numeric parameters, a colour, shadow and negative
 * switches and a cull mask, and a directional light that adds shadow split and sky settings.
 * Numeric settings share one setter and getter, with the Param value choosing the slot.
 */
#pragma once

#include <godot_cpp/classes/visual_instance3d.hpp>
#include <godot_cpp/variant/color.hpp>

namespace godot {

class Light3D : public VisualInstance3D {
	GDCLASS(Light3D, VisualInstance3D)

public:
	enum Param {
		// The order is significant: each value is the index of its slot in _params, so inserting
		// or moving an entry means changing the default list in step.
		PARAM_ENERGY,
		PARAM_INDIRECT_ENERGY,
		PARAM_VOLUMETRIC_FOG_ENERGY,
		PARAM_SPECULAR,
		PARAM_RANGE,
		PARAM_SIZE,
		PARAM_ATTENUATION,
		PARAM_SPOT_ANGLE,
		PARAM_SPOT_ATTENUATION,
		PARAM_SHADOW_MAX_DISTANCE,
		PARAM_SHADOW_SPLIT_1_OFFSET,
		PARAM_SHADOW_SPLIT_2_OFFSET,
		PARAM_SHADOW_SPLIT_3_OFFSET,
		PARAM_SHADOW_FADE_START,
		PARAM_SHADOW_NORMAL_BIAS,
		PARAM_SHADOW_BIAS,
		PARAM_SHADOW_PANCAKE_SIZE,
		PARAM_SHADOW_OPACITY,
		PARAM_SHADOW_BLUR,
		PARAM_TRANSMITTANCE_BIAS,
		PARAM_INTENSITY,
		// Count of the parameters, 21, and the array's size; not a valid argument for a slot.
		PARAM_MAX,
	};

private:
	// Defaults by position: PARAM_RANGE is index 4 and gets 5.0, PARAM_SPOT_ANGLE is index 7 and
	// gets 45.0, PARAM_INTENSITY is index 20 and gets 1000.0. A list that is too short still
	// compiles and leaves the last slots at 0.
	float _params[PARAM_MAX] = { 1.0f, 1.0f, 1.0f, 0.5f, 5.0f, 0.0f, 1.0f, 45.0f, 1.0f, 0.0f, 0.1f, 0.2f, 0.5f, 0.8f, 2.0f, 0.1f, 20.0f, 1.0f, 1.0f, 0.05f, 1000.0f };
	Color _color = Color(1, 1, 1, 1);
	bool _shadow = false;
	bool _negative = false;
	// All 32 bits set, so by default no layer is left out.
	uint32_t _cull_mask = 0xFFFFFFFF;

protected:
	static void _bind_methods();

public:
	void set_param(Param p_param, double p_value);
	double get_param(Param p_param) const;
	void set_color(const Color &p_color) { _color = p_color; }
	Color get_color() const { return _color; }
	void set_shadow(bool p_enabled) { _shadow = p_enabled; }
	bool has_shadow() const { return _shadow; }
	void set_negative(bool p_enabled) { _negative = p_enabled; }
	bool is_negative() const { return _negative; }
	void set_cull_mask(uint32_t p_mask) { _cull_mask = p_mask; }
	uint32_t get_cull_mask() const { return _cull_mask; }
};

class DirectionalLight3D : public Light3D {
	GDCLASS(DirectionalLight3D, Light3D)

public:
	enum ShadowMode {
		SHADOW_ORTHOGONAL,
		SHADOW_PARALLEL_2_SPLITS,
		SHADOW_PARALLEL_4_SPLITS,
	};
	enum SkyMode {
		SKY_MODE_LIGHT_AND_SKY,
		SKY_MODE_LIGHT_ONLY,
		SKY_MODE_SKY_ONLY,
	};

private:
	// Starts with four splits; the three split offsets that divide them are kept in the base's
	// _params, at indices 10 to 12.
	ShadowMode _shadow_mode = SHADOW_PARALLEL_4_SPLITS;
	SkyMode _sky_mode = SKY_MODE_LIGHT_AND_SKY;
	bool _blend_splits = false;

protected:
	static void _bind_methods();

public:
	DirectionalLight3D();
	void set_shadow_mode(ShadowMode p_mode) { _shadow_mode = p_mode; }
	ShadowMode get_shadow_mode() const { return _shadow_mode; }
	void set_sky_mode(SkyMode p_mode) { _sky_mode = p_mode; }
	SkyMode get_sky_mode() const { return _sky_mode; }
	void set_blend_splits(bool p_enabled) { _blend_splits = p_enabled; }
	bool is_blend_splits_enabled() const { return _blend_splits; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::Light3D::Param);
VARIANT_ENUM_CAST(godot::DirectionalLight3D::ShadowMode);
VARIANT_ENUM_CAST(godot::DirectionalLight3D::SkyMode);
