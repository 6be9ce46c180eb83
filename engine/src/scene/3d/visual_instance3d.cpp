/*
 * Handles render layer bits for VisualInstance3D and material slots for GeometryInstance3D, and
 * registers the script interface of both classes. Layer numbers seen by callers run from 1 to 20,
 * while the stored mask counts bits from 0, so the two per-layer methods convert between them. The
 * material override and overlay are independent references that are stored and returned unchanged.
 */
#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/visual_instance3d.hpp>

namespace godot {

// Changes one layer and leaves the other bits of _layers as they were. An out-of-range number logs
// an error and returns before the mask is touched, which also keeps the shift below within the
// width of the integer.
void VisualInstance3D::set_layer_mask_value(int32_t p_layer_number, bool p_value) {
	ERR_FAIL_COND_MSG(p_layer_number < 1 || p_layer_number > 20, "Render layer number must be between 1 and 20 inclusive.");
	// Layer 1 maps to bit 0, so layer 3 gives 1 << 2 = 4 and layer 20 gives 1 << 19 = 524288.
	uint32_t bit = 1u << (p_layer_number - 1);
	// Or-ing sets the bit and and-ing with its complement clears it, so repeating a call changes
	// nothing. With _layers at 1, enabling layer 3 gives 5, and disabling it again gives 1.
	_layers = p_value ? (_layers | bit) : (_layers & ~bit);
}

// Uses the same number-to-bit conversion as the setter. An invalid number reports false after
// logging, so a caller can't tell it from a disabled layer by the result alone.
bool VisualInstance3D::get_layer_mask_value(int32_t p_layer_number) const {
	ERR_FAIL_COND_V_MSG(p_layer_number < 1 || p_layer_number > 20, false, "Render layer number must be between 1 and 20 inclusive.");
	return (_layers & (1u << (p_layer_number - 1))) != 0;
}

void VisualInstance3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_layer_mask", "mask"), &VisualInstance3D::set_layer_mask);
	ClassDB::bind_method(D_METHOD("get_layer_mask"), &VisualInstance3D::get_layer_mask);
	ClassDB::bind_method(D_METHOD("set_layer_mask_value", "layer_number", "value"), &VisualInstance3D::set_layer_mask_value);
	ClassDB::bind_method(D_METHOD("get_layer_mask_value", "layer_number"), &VisualInstance3D::get_layer_mask_value);
	ClassDB::bind_method(D_METHOD("set_sorting_offset", "offset"), &VisualInstance3D::set_sorting_offset);
	ClassDB::bind_method(D_METHOD("get_sorting_offset"), &VisualInstance3D::get_sorting_offset);
	ClassDB::bind_method(D_METHOD("get_aabb"), &VisualInstance3D::get_aabb);
	// The property is named "layers" although its accessors say layer_mask; scripts and saved
	// scenes use the property name. It carries the whole mask, while the per-layer methods remain
	// plain calls because they need a layer number as well.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "layers"), "set_layer_mask", "get_layer_mask");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "sorting_offset"), "set_sorting_offset", "get_sorting_offset");
}

void GeometryInstance3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_cast_shadows_setting", "shadow_casting_setting"), &GeometryInstance3D::set_cast_shadows_setting);
	ClassDB::bind_method(D_METHOD("get_cast_shadows_setting"), &GeometryInstance3D::get_cast_shadows_setting);
	ClassDB::bind_method(D_METHOD("set_material_override", "material"), &GeometryInstance3D::set_material_override);
	ClassDB::bind_method(D_METHOD("get_material_override"), &GeometryInstance3D::get_material_override);
	ClassDB::bind_method(D_METHOD("set_material_overlay", "material"), &GeometryInstance3D::set_material_overlay);
	ClassDB::bind_method(D_METHOD("get_material_overlay"), &GeometryInstance3D::get_material_overlay);
	ClassDB::bind_method(D_METHOD("set_transparency", "transparency"), &GeometryInstance3D::set_transparency);
	ClassDB::bind_method(D_METHOD("get_transparency"), &GeometryInstance3D::get_transparency);
	ClassDB::bind_method(D_METHOD("set_visibility_range_begin", "distance"), &GeometryInstance3D::set_visibility_range_begin);
	ClassDB::bind_method(D_METHOD("get_visibility_range_begin"), &GeometryInstance3D::get_visibility_range_begin);
	ClassDB::bind_method(D_METHOD("set_visibility_range_end", "distance"), &GeometryInstance3D::set_visibility_range_end);
	ClassDB::bind_method(D_METHOD("get_visibility_range_end"), &GeometryInstance3D::get_visibility_range_end);
	ClassDB::bind_method(D_METHOD("set_extra_cull_margin", "margin"), &GeometryInstance3D::set_extra_cull_margin);
	ClassDB::bind_method(D_METHOD("get_extra_cull_margin"), &GeometryInstance3D::get_extra_cull_margin);
	// Shader parameters are addressed by name at run time, so they are reachable through this pair
	// of methods and have no fixed property below.
	ClassDB::bind_method(D_METHOD("set_instance_shader_parameter", "name", "value"), &GeometryInstance3D::set_instance_shader_parameter);
	ClassDB::bind_method(D_METHOD("get_instance_shader_parameter", "name"), &GeometryInstance3D::get_instance_shader_parameter);
	// Property and accessor names differ here: "cast_shadow" is served by the cast_shadows_setting
	// methods. The value travels as an integer holding one of the enum constants bound at the end.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "cast_shadow"), "set_cast_shadows_setting", "get_cast_shadows_setting");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "material_override"), "set_material_override", "get_material_override");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "material_overlay"), "set_material_overlay", "get_material_overlay");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "transparency"), "set_transparency", "get_transparency");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "visibility_range_begin"), "set_visibility_range_begin", "get_visibility_range_begin");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "visibility_range_end"), "set_visibility_range_end", "get_visibility_range_end");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "extra_cull_margin"), "set_extra_cull_margin", "get_extra_cull_margin");
	BIND_ENUM_CONSTANT(SHADOW_CASTING_SETTING_OFF);
	BIND_ENUM_CONSTANT(SHADOW_CASTING_SETTING_ON);
	BIND_ENUM_CONSTANT(SHADOW_CASTING_SETTING_DOUBLE_SIDED);
	BIND_ENUM_CONSTANT(SHADOW_CASTING_SETTING_SHADOWS_ONLY);
}

GeometryInstance3D::GeometryInstance3D() = default;

GeometryInstance3D::~GeometryInstance3D() = default;

// Null removes the override. The slot is separate from the overlay, so setting one never disturbs
// the other.
void GeometryInstance3D::set_material_override(const Ref<Material> &p_material) {
	_material_override = p_material;
}

Ref<Material> GeometryInstance3D::get_material_override() const {
	return _material_override;
}

void GeometryInstance3D::set_material_overlay(const Ref<Material> &p_material) {
	_material_overlay = p_material;
}

Ref<Material> GeometryInstance3D::get_material_overlay() const {
	return _material_overlay;
}

} // namespace godot
