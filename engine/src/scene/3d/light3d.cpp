/*
 * Holds a light's numeric settings in one array indexed by Param, and adds shadow and sky settings
 * for directional lights. The bindings reach the array through set_param and get_param, so many
 * properties share that one pair and differ just in the index they pass. DirectionalLight3D keeps
 * its shadow distance in the same inherited array instead of a field of its own.
 */
#include <godot_cpp/classes/light3d.hpp>

namespace godot {

void Light3D::set_param(Param p_param, double p_value) {
	// A negative index, or one from PARAM_MAX up, stops here before it can touch the array. The
	// value itself is not checked, so negative numbers are stored too.
	ERR_FAIL_INDEX(int(p_param), int(PARAM_MAX));
	_params[p_param] = p_value;
}

double Light3D::get_param(Param p_param) const {
	// A bad index gives 0 after the error, which looks the same as a parameter set to zero.
	ERR_FAIL_INDEX_V(int(p_param), int(PARAM_MAX), 0.0f);
	return _params[p_param];
}

void Light3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_param", "param", "value"), &Light3D::set_param);
	ClassDB::bind_method(D_METHOD("get_param", "param"), &Light3D::get_param);
	ClassDB::bind_method(D_METHOD("set_color", "color"), &Light3D::set_color);
	ClassDB::bind_method(D_METHOD("get_color"), &Light3D::get_color);
	ClassDB::bind_method(D_METHOD("set_shadow", "enabled"), &Light3D::set_shadow);
	ClassDB::bind_method(D_METHOD("has_shadow"), &Light3D::has_shadow);
	ClassDB::bind_method(D_METHOD("set_negative", "enabled"), &Light3D::set_negative);
	ClassDB::bind_method(D_METHOD("is_negative"), &Light3D::is_negative);
	ClassDB::bind_method(D_METHOD("set_cull_mask", "cull_mask"), &Light3D::set_cull_mask);
	ClassDB::bind_method(D_METHOD("get_cull_mask"), &Light3D::get_cull_mask);
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "light_color"), "set_color", "get_color");
	// The index is passed ahead of the value: setting light_energy to 2 calls
	// set_param(PARAM_ENERGY, 2). A new numeric property needs only another line like this and its
	// Param.
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "light_energy"), "set_param", "get_param", PARAM_ENERGY);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "light_indirect_energy"), "set_param", "get_param", PARAM_INDIRECT_ENERGY);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "light_specular"), "set_param", "get_param", PARAM_SPECULAR);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "light_negative"), "set_negative", "is_negative");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "light_cull_mask"), "set_cull_mask", "get_cull_mask");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "shadow_enabled"), "set_shadow", "has_shadow");
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "shadow_bias"), "set_param", "get_param", PARAM_SHADOW_BIAS);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "shadow_opacity"), "set_param", "get_param", PARAM_SHADOW_OPACITY);
	BIND_ENUM_CONSTANT(PARAM_ENERGY);
	BIND_ENUM_CONSTANT(PARAM_INDIRECT_ENERGY);
	BIND_ENUM_CONSTANT(PARAM_RANGE);
	BIND_ENUM_CONSTANT(PARAM_ATTENUATION);
	BIND_ENUM_CONSTANT(PARAM_SHADOW_MAX_DISTANCE);
}

DirectionalLight3D::DirectionalLight3D() {
	// The Light3D part is built before this body runs, so this replaces whatever start value the
	// base gave the distance.
	set_param(PARAM_SHADOW_MAX_DISTANCE, 100.0f);
}

void DirectionalLight3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_shadow_mode", "mode"), &DirectionalLight3D::set_shadow_mode);
	ClassDB::bind_method(D_METHOD("get_shadow_mode"), &DirectionalLight3D::get_shadow_mode);
	ClassDB::bind_method(D_METHOD("set_sky_mode", "mode"), &DirectionalLight3D::set_sky_mode);
	ClassDB::bind_method(D_METHOD("get_sky_mode"), &DirectionalLight3D::get_sky_mode);
	ClassDB::bind_method(D_METHOD("set_blend_splits", "enabled"), &DirectionalLight3D::set_blend_splits);
	ClassDB::bind_method(D_METHOD("is_blend_splits_enabled"), &DirectionalLight3D::is_blend_splits_enabled);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "directional_shadow_mode"), "set_shadow_mode", "get_shadow_mode");
	// set_param and get_param are bound by Light3D, not here, so finding them by name relies on
	// Light3D being registered before this class.
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "directional_shadow_max_distance"), "set_param", "get_param", PARAM_SHADOW_MAX_DISTANCE);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "directional_shadow_blend_splits"), "set_blend_splits", "is_blend_splits_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "sky_mode"), "set_sky_mode", "get_sky_mode");
	BIND_ENUM_CONSTANT(SHADOW_ORTHOGONAL);
	BIND_ENUM_CONSTANT(SHADOW_PARALLEL_2_SPLITS);
	BIND_ENUM_CONSTANT(SHADOW_PARALLEL_4_SPLITS);
}

} // namespace godot
