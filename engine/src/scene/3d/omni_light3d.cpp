/*
 * Registers an omni light's shadow mode and omni_ properties with ClassDB and overrides one shadow
 * parameter on construction.
 */
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

OmniLight3D::OmniLight3D() {
	set_param(PARAM_SHADOW_NORMAL_BIAS, 1.0f);
}

void OmniLight3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_shadow_mode", "mode"), &OmniLight3D::set_shadow_mode);
	ClassDB::bind_method(D_METHOD("get_shadow_mode"), &OmniLight3D::get_shadow_mode);

	ADD_GROUP("Omni", "omni_");
	// Both FLOAT properties share one accessor pair; the trailing PARAM_ index tells them apart.
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "omni_range", PROPERTY_HINT_RANGE, "0,4096,0.001,or_greater,exp,suffix:m"), "set_param", "get_param", PARAM_RANGE);
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "omni_attenuation", PROPERTY_HINT_RANGE, "-10,10,0.001,or_greater,or_less"), "set_param", "get_param", PARAM_ATTENUATION);
	// The enum hint numbers its names from 0, so their order must match the SHADOW_ constants.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "omni_shadow_mode", PROPERTY_HINT_ENUM, "Dual Paraboloid,Cube"), "set_shadow_mode", "get_shadow_mode");

	BIND_ENUM_CONSTANT(SHADOW_DUAL_PARABOLOID);
	BIND_ENUM_CONSTANT(SHADOW_CUBE);
}

} // namespace godot
