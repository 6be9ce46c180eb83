/*
 * Holds the rendering settings of one 3D instance: shadows, materials, transparency, visibility
 * range, culling margin, detail bias and global illumination. The inline setters store what they
 * get without checking it, and the material accessors are defined out of line. Shader parameters
 * are kept by name in a dictionary, so they need no field of their own.
 */
#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/visual_instance3d.hpp>

namespace godot {

// Enough to declare the Ref members and signatures below; code that copies or releases such a Ref
// needs the full type and belongs in the source file.
class Material;

class GeometryInstance3D : public VisualInstance3D {
	GDCLASS(GeometryInstance3D, VisualInstance3D)

public:
	// Only OFF is zero. SHADOWS_ONLY casts a shadow while the instance itself is not drawn, so a
	// non-zero value does not mean that it is visible.
	enum ShadowCastingSetting {
		SHADOW_CASTING_SETTING_OFF,
		SHADOW_CASTING_SETTING_ON,
		SHADOW_CASTING_SETTING_DOUBLE_SIDED,
		SHADOW_CASTING_SETTING_SHADOWS_ONLY,
	};
	enum GIMode {
		GI_MODE_DISABLED,
		GI_MODE_STATIC,
		GI_MODE_DYNAMIC,
	};
	enum VisibilityRangeFadeMode {
		VISIBILITY_RANGE_FADE_DISABLED,
		VISIBILITY_RANGE_FADE_SELF,
		VISIBILITY_RANGE_FADE_DEPENDENCIES,
	};

private:
	ShadowCastingSetting _cast_shadow = SHADOW_CASTING_SETTING_ON;
	// Null means that no override is set. The material is shared and not owned alone, so editing
	// it affects each instance that refers to it.
	Ref<Material> _material_override;
	Ref<Material> _material_overlay;
	float _transparency = 0.0f;
	float _visibility_range_begin = 0.0f;
	// Zero stands for "no far limit" and not for a range that ends at the camera, so the default
	// pair of 0 and 0 hides nothing.
	float _visibility_range_end = 0.0f;
	float _visibility_range_begin_margin = 0.0f;
	float _visibility_range_end_margin = 0.0f;
	VisibilityRangeFadeMode _visibility_range_fade_mode = VISIBILITY_RANGE_FADE_DISABLED;
	float _extra_cull_margin = 0.0f;
	// A factor, so 1.0 is neutral.
	float _lod_bias = 1.0f;
	GIMode _gi_mode = GI_MODE_STATIC;
	Dictionary _instance_shader_parameters;

protected:
	static void _bind_methods();

public:
	// Out of line, so that the header only names what the generated one names.
	GeometryInstance3D();
	// Releases the two material Refs, which needs Material to be a complete type.
	~GeometryInstance3D() override;

	void set_cast_shadows_setting(ShadowCastingSetting p_setting) { _cast_shadow = p_setting; }
	ShadowCastingSetting get_cast_shadows_setting() const { return _cast_shadow; }
	void set_material_override(const Ref<Material> &p_material);
	Ref<Material> get_material_override() const;
	void set_material_overlay(const Ref<Material> &p_material);
	Ref<Material> get_material_overlay() const;
	void set_transparency(double p_transparency) { _transparency = p_transparency; }
	double get_transparency() const { return _transparency; }
	void set_visibility_range_begin(double p_distance) { _visibility_range_begin = p_distance; }
	double get_visibility_range_begin() const { return _visibility_range_begin; }
	void set_visibility_range_end(double p_distance) { _visibility_range_end = p_distance; }
	double get_visibility_range_end() const { return _visibility_range_end; }
	void set_visibility_range_begin_margin(double p_distance) { _visibility_range_begin_margin = p_distance; }
	double get_visibility_range_begin_margin() const { return _visibility_range_begin_margin; }
	void set_visibility_range_end_margin(double p_distance) { _visibility_range_end_margin = p_distance; }
	double get_visibility_range_end_margin() const { return _visibility_range_end_margin; }
	void set_visibility_range_fade_mode(VisibilityRangeFadeMode p_mode) { _visibility_range_fade_mode = p_mode; }
	VisibilityRangeFadeMode get_visibility_range_fade_mode() const { return _visibility_range_fade_mode; }
	void set_extra_cull_margin(double p_margin) { _extra_cull_margin = p_margin; }
	double get_extra_cull_margin() const { return _extra_cull_margin; }
	void set_lod_bias(double p_bias) { _lod_bias = p_bias; }
	double get_lod_bias() const { return _lod_bias; }
	void set_gi_mode(GIMode p_mode) { _gi_mode = p_mode; }
	GIMode get_gi_mode() const { return _gi_mode; }
	// Adds the name if it is new and overwrites its value otherwise. Passing a null Variant stores
	// a null entry; it does not remove the name.
	void set_instance_shader_parameter(const StringName &p_name, const Variant &p_value) { _instance_shader_parameters[p_name] = p_value; }
	// An unknown name gives a null Variant and adds no entry, so a parameter never set looks the
	// same as one set to null.
	Variant get_instance_shader_parameter(const StringName &p_name) const { return _instance_shader_parameters.get(p_name, Variant()); }
};

} // namespace godot

// The casts name nested enums, so they have to follow the complete class.
VARIANT_ENUM_CAST(godot::GeometryInstance3D::ShadowCastingSetting);
VARIANT_ENUM_CAST(godot::GeometryInstance3D::GIMode);
VARIANT_ENUM_CAST(godot::GeometryInstance3D::VisibilityRangeFadeMode);
