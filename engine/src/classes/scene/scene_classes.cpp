/*
 * Registers the methods, properties, signals and enum constants of the scene, light, sky and
 * window classes with ClassDB, and holds the few method bodies that carry logic of their own.
 * Those bodies handle layer-mask bits, per-surface material overrides, light parameters and the
 * viewport rectangle. Properties refer to their accessors by string, so a method is bound first
 * and the property then names it. The simpler property lists use STANDIN_BIND_PROPERTY, which does
 * both steps at once. In MeshInstance3D the override slots follow the mesh, so the mesh has to be
 * set before its overrides.
 */
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/light3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/procedural_sky_material.hpp>
#include <godot_cpp/classes/sky.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/classes/visual_instance3d.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/classes/world_environment.hpp>

#include "core/output.hpp"

namespace godot {

// --- CanvasLayer

void CanvasLayer::set_visible(bool p_visible) {
	// Setting the current value again stops here, so listeners hear about real changes only.
	if (_visible == p_visible) {
		return;
	}
	_visible = p_visible;
	// Emitted after the field is written, so a handler that reads the visibility sees the new
	// state.
	emit_signal("visibility_changed");
}

// Each accessor is bound under the string that the property list below repeats. If a method is
// renamed in one place only, the property no longer finds it.
void CanvasLayer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_layer", "layer"), &CanvasLayer::set_layer);
	ClassDB::bind_method(D_METHOD("get_layer"), &CanvasLayer::get_layer);
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &CanvasLayer::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &CanvasLayer::is_visible);
	ClassDB::bind_method(D_METHOD("show"), &CanvasLayer::show);
	ClassDB::bind_method(D_METHOD("hide"), &CanvasLayer::hide);
	ClassDB::bind_method(D_METHOD("set_offset", "offset"), &CanvasLayer::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset"), &CanvasLayer::get_offset);
	// The angle is in radians, and the "rotation" property passes its value through this same
	// setter without converting it.
	ClassDB::bind_method(D_METHOD("set_rotation", "radians"), &CanvasLayer::set_rotation);
	ClassDB::bind_method(D_METHOD("get_rotation"), &CanvasLayer::get_rotation);
	ClassDB::bind_method(D_METHOD("set_scale", "scale"), &CanvasLayer::set_scale);
	ClassDB::bind_method(D_METHOD("get_scale"), &CanvasLayer::get_scale);
	ClassDB::bind_method(D_METHOD("set_follow_viewport", "enable"), &CanvasLayer::set_follow_viewport);
	ClassDB::bind_method(D_METHOD("is_following_viewport"), &CanvasLayer::is_following_viewport);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "layer"), "set_layer", "get_layer");
	// Writing the property goes through set_visible, so it emits visibility_changed just as a
	// direct call does.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "rotation"), "set_rotation", "get_rotation");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "scale"), "set_scale", "get_scale");
	// The property name differs from both accessor names, so a search for follow_viewport_enabled
	// finds neither method.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "follow_viewport_enabled"), "set_follow_viewport", "is_following_viewport");
	// Must match the string that set_visible emits.
	ADD_SIGNAL(MethodInfo("visibility_changed"));
}

// --- VisualInstance3D, GeometryInstance3D, MeshInstance3D

void VisualInstance3D::set_layer_mask_value(int32_t p_layer_number, bool p_value) {
	// Layers count from 1, so layer 1 is bit 0 and layer 20 is bit 19. The check also keeps the
	// shift below from going negative. A bad number reports an error and leaves the mask as it
	// was.
	ERR_FAIL_COND_MSG(p_layer_number < 1 || p_layer_number > 20, "Render layer number must be between 1 and 20 inclusive.");
	uint32_t bit = 1u << (p_layer_number - 1);
	// Only the chosen bit changes. With _layers at 5 (layers 1 and 3), switching layer 3 off gives
	// 5 & ~4 = 1, and switching layer 2 on gives 5 | 2 = 7.
	_layers = p_value ? (_layers | bit) : (_layers & ~bit);
}

bool VisualInstance3D::get_layer_mask_value(int32_t p_layer_number) const {
	// A number out of range returns false after reporting an error, so false alone does not prove
	// that a valid layer is off.
	ERR_FAIL_COND_V_MSG(p_layer_number < 1 || p_layer_number > 20, false, "Render layer number must be between 1 and 20 inclusive.");
	return (_layers & (1u << (p_layer_number - 1))) != 0;
}

void VisualInstance3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_layer_mask", "mask"), &VisualInstance3D::set_layer_mask);
	ClassDB::bind_method(D_METHOD("get_layer_mask"), &VisualInstance3D::get_layer_mask);
	// The per-layer accessors need a layer number as well as a value, so they are bound as methods
	// and have no property.
	ClassDB::bind_method(D_METHOD("set_layer_mask_value", "layer_number", "value"), &VisualInstance3D::set_layer_mask_value);
	ClassDB::bind_method(D_METHOD("get_layer_mask_value", "layer_number"), &VisualInstance3D::get_layer_mask_value);
	ClassDB::bind_method(D_METHOD("set_sorting_offset", "offset"), &VisualInstance3D::set_sorting_offset);
	ClassDB::bind_method(D_METHOD("get_sorting_offset"), &VisualInstance3D::get_sorting_offset);
	ClassDB::bind_method(D_METHOD("get_aabb"), &VisualInstance3D::get_aabb);
	// This property is the whole bit mask, not a layer number: a value of 4 means layer 3 alone.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "layers"), "set_layer_mask", "get_layer_mask");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "sorting_offset"), "set_sorting_offset", "get_sorting_offset");
}

// Most of these accessors come in pairs that back one property each. The instance shader
// parameters are the exception.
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
	// Takes a parameter name besides the value, so it cannot back a single named property and
	// stays a method.
	ClassDB::bind_method(D_METHOD("set_instance_shader_parameter", "name", "value"), &GeometryInstance3D::set_instance_shader_parameter);
	ClassDB::bind_method(D_METHOD("get_instance_shader_parameter", "name"), &GeometryInstance3D::get_instance_shader_parameter);
	// Registered as a plain integer; the SHADOW_CASTING_SETTING constants bound at the end of this
	// function give its values their names. Note that the property is cast_shadow while the
	// accessors say cast_shadows_setting.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "cast_shadow"), "set_cast_shadows_setting", "get_cast_shadows_setting");
	// When set, this material wins over every surface material in
	// MeshInstance3D::get_active_material. The overlay on the next line plays no part in that
	// choice.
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

void MeshInstance3D::set_mesh(const Ref<Mesh> &p_mesh) {
	// Assigning the same mesh again must not reach the clear below, or it would wipe the overrides
	// already set for its surfaces.
	if (_mesh == p_mesh) {
		return;
	}
	_mesh = p_mesh;
	// Clearing before the resize matters: resize alone would keep the old entries, and the new
	// mesh would inherit overrides meant for the previous one. Going from three surfaces to two
	// therefore leaves two empty slots.
	_surface_overrides.clear();
	// Without a mesh the list stays empty, so each surface index is then out of range for the
	// override accessors.
	if (_mesh.is_valid()) {
		// One slot per surface, counted at the moment the mesh is assigned.
		_surface_overrides.resize(size_t(_mesh->get_surface_count()));
	}
}

void MeshInstance3D::set_surface_override_material(int32_t p_surface, const Ref<Material> &p_material) {
	// The valid range is 0 to one less than the slot count, which is zero until a mesh is set. An
	// index outside it reports an error and stores nothing.
	ERR_FAIL_INDEX(p_surface, int32_t(_surface_overrides.size()));
	// An empty reference is accepted and acts as removing the override, because
	// get_active_material skips slots that are not valid.
	_surface_overrides[size_t(p_surface)] = p_material;
}

Ref<Material> MeshInstance3D::get_surface_override_material(int32_t p_surface) const {
	// Looks at the override slot alone and never falls back to the mesh's own material;
	// get_active_material does that. An empty result can mean either a bad index or a slot with no
	// override.
	ERR_FAIL_INDEX_V(p_surface, int32_t(_surface_overrides.size()), Ref<Material>());
	return _surface_overrides[size_t(p_surface)];
}

// Picks the material in a fixed order: the override for the whole instance, then the override for
// this surface, then the mesh's own material, then nothing. With no instance override and an empty
// slot 1, asking for surface 1 returns what the mesh holds for it. Unlike the slot accessors, it
// reports no error for a bad index.
Ref<Material> MeshInstance3D::get_active_material(int32_t p_surface) const {
	// Tested before the index is looked at, so an instance override is returned even for a surface
	// that does not exist.
	if (get_material_override().is_valid()) {
		return get_material_override();
	}
	// The range tests come first so that short-circuiting prevents the vector from being read with
	// a bad index. The cast to size_t is fine only after negatives are ruled out.
	if (p_surface >= 0 && p_surface < int32_t(_surface_overrides.size()) && _surface_overrides[size_t(p_surface)].is_valid()) {
		return _surface_overrides[size_t(p_surface)];
	}
	// The index is checked again, this time against the mesh's current surface count, because the
	// test above can fail merely because the slot is empty.
	if (_mesh.is_valid() && p_surface >= 0 && p_surface < _mesh->get_surface_count()) {
		return _mesh->surface_get_material(p_surface);
	}
	return Ref<Material>();
}

void MeshInstance3D::create_convex_collision(bool, bool) {
	STANDIN_NOT_IMPLEMENTED("MeshInstance3D::create_convex_collision");
}

AABB MeshInstance3D::get_aabb() const {
	// With no mesh the result is a default-constructed AABB rather than an error.
	return _mesh.is_valid() ? _mesh->get_aabb() : AABB();
}

void MeshInstance3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_mesh", "mesh"), &MeshInstance3D::set_mesh);
	ClassDB::bind_method(D_METHOD("get_mesh"), &MeshInstance3D::get_mesh);
	ClassDB::bind_method(D_METHOD("set_skeleton_path", "skeleton_path"), &MeshInstance3D::set_skeleton_path);
	ClassDB::bind_method(D_METHOD("get_skeleton_path"), &MeshInstance3D::get_skeleton_path);
	ClassDB::bind_method(D_METHOD("get_surface_override_material_count"), &MeshInstance3D::get_surface_override_material_count);
	// Overrides are addressed by surface index and their number depends on the mesh, so they are
	// exposed as methods and not as fixed properties.
	ClassDB::bind_method(D_METHOD("set_surface_override_material", "surface", "material"), &MeshInstance3D::set_surface_override_material);
	ClassDB::bind_method(D_METHOD("get_surface_override_material", "surface"), &MeshInstance3D::get_surface_override_material);
	ClassDB::bind_method(D_METHOD("get_active_material", "surface"), &MeshInstance3D::get_active_material);
	ClassDB::bind_method(D_METHOD("create_trimesh_collision"), &MeshInstance3D::create_trimesh_collision);
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "mesh"), "set_mesh", "get_mesh");
	// The property holds a node path, not a reference to the skeleton node itself.
	ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "skeleton"), "set_skeleton_path", "get_skeleton_path");
}

// --- Lights

void Light3D::set_param(Param p_param, float p_value) {
	// The enum is compared as an int because a number cast to Param can lie outside the named
	// values. PARAM_MAX is the upper bound and not a parameter, so passing it is an error, and the
	// array is left alone.
	ERR_FAIL_INDEX(int(p_param), int(PARAM_MAX));
	_params[p_param] = p_value;
}

float Light3D::get_param(Param p_param) const {
	// The fallback of 0.0f is also a possible stored value, so the reported error is the only sign
	// of a bad index.
	ERR_FAIL_INDEX_V(int(p_param), int(PARAM_MAX), 0.0f);
	return _params[p_param];
}

// Most float properties of a light share the single set_param and get_param pair, told apart by an
// index. Colour, shadow, negative and cull mask have accessors of their own.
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
	// The last argument is the index handed to the shared accessors: setting light_energy to 2
	// ends up as set_param(PARAM_ENERGY, 2). A wrong constant here would silently tie the property
	// to another parameter.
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
	// Range and attenuation get a constant but no property on this class, so through these
	// bindings they are reached by calling set_param and get_param with the constant.
	BIND_ENUM_CONSTANT(PARAM_RANGE);
	BIND_ENUM_CONSTANT(PARAM_ATTENUATION);
	// The property for this parameter is added by DirectionalLight3D, not here.
	BIND_ENUM_CONSTANT(PARAM_SHADOW_MAX_DISTANCE);
}

DirectionalLight3D::DirectionalLight3D() {
	// Runs after the Light3D constructor, so 100 replaces whatever the base class stored for this
	// parameter. Going through set_param keeps the index check.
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
	// Uses set_param and get_param, which Light3D binds; this class adds only the property that
	// fixes the index. Its initial value is the 100 set in the constructor.
	ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, "directional_shadow_max_distance"), "set_param", "get_param", PARAM_SHADOW_MAX_DISTANCE);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "directional_shadow_blend_splits"), "set_blend_splits", "is_blend_splits_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "sky_mode"), "set_sky_mode", "get_sky_mode");
	// These name the values meant for directional_shadow_mode, which is registered as a plain
	// integer.
	BIND_ENUM_CONSTANT(SHADOW_ORTHOGONAL);
	BIND_ENUM_CONSTANT(SHADOW_PARALLEL_2_SPLITS);
	BIND_ENUM_CONSTANT(SHADOW_PARALLEL_4_SPLITS);
}

// --- Environment, sky

#define STANDIN_BIND_PROPERTY(m_class, m_type, m_name, m_setter, m_getter)  \
	ClassDB::bind_method(D_METHOD(#m_setter, "value"), &m_class::m_setter); \
	ClassDB::bind_method(D_METHOD(#m_getter), &m_class::m_getter);          \
	ADD_PROPERTY(PropertyInfo(Variant::m_type, m_name), #m_setter, #m_getter);

// The macro turns accessor names into strings, so renaming a C++ accessor here also renames the
// method that scripts see, while the quoted property name stays the same. Each use expands to
// several statements that bring their own semicolons, which is why the lines end without one and
// why a use must not be the sole body of an unbraced if.
void Environment::_bind_methods() {
	// Expands to a binding of set_background with one argument called "value", a binding of
	// get_background, and an INT property "background_mode" that names both. The property and
	// accessor names need not match, as this line shows.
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
	// The macro covers properties only, so enum constants are bound separately. The BG_ names
	// serve background_mode.
	BIND_ENUM_CONSTANT(BG_COLOR);
	BIND_ENUM_CONSTANT(BG_SKY);
	// The AMBIENT_SOURCE_ names serve ambient_light_source. Both properties are plain integers, so
	// their registration gives no hint of the allowed values.
	BIND_ENUM_CONSTANT(AMBIENT_SOURCE_BG);
	BIND_ENUM_CONSTANT(AMBIENT_SOURCE_DISABLED);
	BIND_ENUM_CONSTANT(AMBIENT_SOURCE_COLOR);
	BIND_ENUM_CONSTANT(AMBIENT_SOURCE_SKY);
}

// A Sky is what the "sky" property of Environment refers to, and its own sky_material property
// refers onward to a material such as ProceduralSkyMaterial.
void Sky::_bind_methods() {
	// The property is sky_material, but the accessors are plain set_material and get_material.
	STANDIN_BIND_PROPERTY(Sky, OBJECT, "sky_material", set_material, get_material)
	STANDIN_BIND_PROPERTY(Sky, INT, "radiance_size", set_radiance_size, get_radiance_size)
	STANDIN_BIND_PROPERTY(Sky, INT, "process_mode", set_process_mode, get_process_mode)
}

// In this class each property name is its setter's name without the set_ prefix, and the sky and
// ground halves have matching curve and energy settings. Keep that pattern when adding one, since
// the macro does not check it.
void ProceduralSkyMaterial::_bind_methods() {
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

// This node adds no settings of its own beyond two object references; the values themselves live
// in the Environment resource and the camera attributes.
void WorldEnvironment::_bind_methods(){
	STANDIN_BIND_PROPERTY(WorldEnvironment, OBJECT, "environment", set_environment, get_environment)
			STANDIN_BIND_PROPERTY(WorldEnvironment, OBJECT, "camera_attributes", set_camera_attributes, get_camera_attributes)
}

// --- Viewport, Window

Rect2 Viewport::get_visible_rect() const {
	// The size comes from a separate hook in whole pixels, so this method only converts it.
	Vector2i size = _standin_size();
	// The origin is always (0, 0), and each component is converted explicitly from integer to
	// real_t: a size of 1280 by 720 gives a rectangle from (0, 0) with size (1280, 720).
	return Rect2(Vector2(), Vector2(real_t(size.x), real_t(size.y)));
}

void Viewport::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_visible_rect"), &Viewport::get_visible_rect);
	// Takes no argument, so it can only mark the input as handled and cannot back a property with
	// is_input_handled.
	ClassDB::bind_method(D_METHOD("set_input_as_handled"), &Viewport::set_input_as_handled);
	ClassDB::bind_method(D_METHOD("is_input_handled"), &Viewport::is_input_handled);
	ClassDB::bind_method(D_METHOD("get_camera_3d"), &Viewport::get_camera_3d);
	// The property is shortened to transparent_bg, while the accessors spell out background.
	STANDIN_BIND_PROPERTY(Viewport, BOOL, "transparent_bg", set_transparent_background, has_transparent_background)
	STANDIN_BIND_PROPERTY(Viewport, FLOAT, "scaling_3d_scale", set_scaling_3d_scale, get_scaling_3d_scale)
	STANDIN_BIND_PROPERTY(Viewport, INT, "scaling_3d_mode", set_scaling_3d_mode, get_scaling_3d_mode)
	STANDIN_BIND_PROPERTY(Viewport, INT, "msaa_3d", set_msaa_3d, get_msaa_3d)
}

void Window::_bind_methods() {
	// Registered as an integer vector, unlike the rectangle from Viewport::get_visible_rect, which
	// uses real_t components.
	STANDIN_BIND_PROPERTY(Window, VECTOR2I, "size", set_size, get_size)
	STANDIN_BIND_PROPERTY(Window, STRING, "title", set_title, get_title)
	STANDIN_BIND_PROPERTY(Window, INT, "mode", set_mode, get_mode)
}

} // namespace godot
