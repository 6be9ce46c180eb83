/*
 * Holds the settings of a 3D material and exposes them as properties; it does no rendering itself.
 * Plain values have a field and an accessor pair each, while switches, features and textures live
 * in the arrays _flags, _features and _textures, indexed by enum. _bind_methods maps many named
 * properties onto the shared accessors of those arrays by giving each property a fixed index. The
 * indexed accessors check the range before touching an array, and _standin_copy_from carries the
 * whole state over to a duplicate.
 */
#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// Texture repeat is the one flag switched on here, so a new material reports texture_repeat as
// true until set_flag changes it.
BaseMaterial3D::BaseMaterial3D() {
	_flags[FLAG_USE_TEXTURE_REPEAT] = true;
}

// Script values arrive as plain integers, so the range is checked before the value is kept.
// TRANSPARENCY_MAX is a count and is refused, as are negatives; the old mode then stays.
void BaseMaterial3D::set_transparency(Transparency p_transparency) {
	ERR_FAIL_INDEX(int(p_transparency), int(TRANSPARENCY_MAX));
	_transparency = p_transparency;
}

// Same rule as for transparency: valid modes lie below SHADING_MODE_MAX, and a bad one reports an
// error without changing the material.
void BaseMaterial3D::set_shading_mode(ShadingMode p_mode) {
	ERR_FAIL_INDEX(int(p_mode), int(SHADING_MODE_MAX));
	_shading_mode = p_mode;
}

// Shared setter of all the flag properties, such as no_depth_test and disable_fog. The check
// protects _flags from a write outside the array, since scripts can also call this directly with
// any number.
void BaseMaterial3D::set_flag(Flags p_flag, bool p_enable) {
	ERR_FAIL_INDEX(int(p_flag), int(FLAG_MAX));
	_flags[p_flag] = p_enable;
}

// A bad index reports an error and reads as false, so the result alone does not tell a bad flag
// from one that is off.
bool BaseMaterial3D::get_flag(Flags p_flag) const {
	ERR_FAIL_INDEX_V(int(p_flag), int(FLAG_MAX), false);
	return _flags[p_flag];
}

// Turns a feature on or off without touching the values or textures that go with it, so they are
// still there when the feature is enabled again.
void BaseMaterial3D::set_feature(Feature p_feature, bool p_enable) {
	ERR_FAIL_INDEX(int(p_feature), int(FEATURE_MAX));
	_features[p_feature] = p_enable;
}

// Reads false for a bad index, like get_flag.
bool BaseMaterial3D::get_feature(Feature p_feature) const {
	ERR_FAIL_INDEX_V(int(p_feature), int(FEATURE_MAX), false);
	return _features[p_feature];
}

// Stores the reference in its slot, and a null reference empties the slot. The matching feature is
// not switched on: assigning emission_texture leaves emission_enabled as it was.
void BaseMaterial3D::set_texture(TextureParam p_param, const Ref<Texture2D> &p_texture) {
	ERR_FAIL_INDEX(int(p_param), int(TEXTURE_MAX));
	_textures[p_param] = p_texture;
}

// Returns a null reference both for an empty slot and for a bad index; the bad index also reports
// an error.
Ref<Texture2D> BaseMaterial3D::get_texture(TextureParam p_param) const {
	ERR_FAIL_INDEX_V(int(p_param), int(TEXTURE_MAX), Ref<Texture2D>());
	return _textures[p_param];
}

// Overwrites this material with the source's state, base class part first. The source must be a
// BaseMaterial3D, as the cast is unchecked. Fields are listed by hand, so a new one must be added
// here or duplicates will silently keep their own value for it.
void BaseMaterial3D::_standin_copy_from(const Resource &p_source, bool p_subresources) {
	Material::_standin_copy_from(p_source, p_subresources);
	const BaseMaterial3D &source = static_cast<const BaseMaterial3D &>(p_source);
	_albedo = source._albedo;
	_roughness = source._roughness;
	_metallic = source._metallic;
	_specular = source._specular;
	_emission = source._emission;
	_emission_energy_multiplier = source._emission_energy_multiplier;
	_alpha_scissor_threshold = source._alpha_scissor_threshold;
	_point_size = source._point_size;
	_rim = source._rim;
	// Enum values are assigned directly instead of through the setters, since the source already
	// holds them in the same types.
	_transparency = source._transparency;
	_shading_mode = source._shading_mode;
	_blend_mode = source._blend_mode;
	_depth_draw_mode = source._depth_draw_mode;
	_cull_mode = source._cull_mode;
	_billboard_mode = source._billboard_mode;
	_texture_filter = source._texture_filter;
	_uv1_scale = source._uv1_scale;
	_uv1_offset = source._uv1_offset;
	_uv2_scale = source._uv2_scale;
	_uv2_offset = source._uv2_offset;
	// Copies every flag, those that are off as well, so the repeat flag set by the constructor is
	// cleared when the source has it off.
	for (int i = 0; i < FLAG_MAX; i++) {
		_flags[i] = source._flags[i];
	}
	// Features are copied apart from their values and textures, so a disabled feature stays
	// disabled in the duplicate while its settings still come along.
	for (int i = 0; i < FEATURE_MAX; i++) {
		_features[i] = source._features[i];
	}
	// Textures are shared, as the engine does for resources that are not local to the scene.
	for (int i = 0; i < TEXTURE_MAX; i++) {
		_textures[i] = source._textures[i];
	}
}

// Binds the accessors first, then the properties that refer to them by name, then the enum
// constants. The first two steps can't be swapped, because registering a property looks up its
// setter and getter among the bound methods.
void BaseMaterial3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_albedo", "value"), &BaseMaterial3D::set_albedo);
	ClassDB::bind_method(D_METHOD("get_albedo"), &BaseMaterial3D::get_albedo);
	ClassDB::bind_method(D_METHOD("set_roughness", "value"), &BaseMaterial3D::set_roughness);
	ClassDB::bind_method(D_METHOD("get_roughness"), &BaseMaterial3D::get_roughness);
	ClassDB::bind_method(D_METHOD("set_metallic", "value"), &BaseMaterial3D::set_metallic);
	ClassDB::bind_method(D_METHOD("get_metallic"), &BaseMaterial3D::get_metallic);
	ClassDB::bind_method(D_METHOD("set_specular", "value"), &BaseMaterial3D::set_specular);
	ClassDB::bind_method(D_METHOD("get_specular"), &BaseMaterial3D::get_specular);
	ClassDB::bind_method(D_METHOD("set_emission", "value"), &BaseMaterial3D::set_emission);
	ClassDB::bind_method(D_METHOD("get_emission"), &BaseMaterial3D::get_emission);
	ClassDB::bind_method(D_METHOD("set_emission_energy_multiplier", "value"), &BaseMaterial3D::set_emission_energy_multiplier);
	ClassDB::bind_method(D_METHOD("get_emission_energy_multiplier"), &BaseMaterial3D::get_emission_energy_multiplier);
	ClassDB::bind_method(D_METHOD("set_transparency", "value"), &BaseMaterial3D::set_transparency);
	ClassDB::bind_method(D_METHOD("get_transparency"), &BaseMaterial3D::get_transparency);
	ClassDB::bind_method(D_METHOD("set_alpha_scissor_threshold", "value"), &BaseMaterial3D::set_alpha_scissor_threshold);
	ClassDB::bind_method(D_METHOD("get_alpha_scissor_threshold"), &BaseMaterial3D::get_alpha_scissor_threshold);
	ClassDB::bind_method(D_METHOD("set_shading_mode", "value"), &BaseMaterial3D::set_shading_mode);
	ClassDB::bind_method(D_METHOD("get_shading_mode"), &BaseMaterial3D::get_shading_mode);
	ClassDB::bind_method(D_METHOD("set_blend_mode", "value"), &BaseMaterial3D::set_blend_mode);
	ClassDB::bind_method(D_METHOD("get_blend_mode"), &BaseMaterial3D::get_blend_mode);
	ClassDB::bind_method(D_METHOD("set_depth_draw_mode", "value"), &BaseMaterial3D::set_depth_draw_mode);
	ClassDB::bind_method(D_METHOD("get_depth_draw_mode"), &BaseMaterial3D::get_depth_draw_mode);
	ClassDB::bind_method(D_METHOD("set_cull_mode", "value"), &BaseMaterial3D::set_cull_mode);
	ClassDB::bind_method(D_METHOD("get_cull_mode"), &BaseMaterial3D::get_cull_mode);
	ClassDB::bind_method(D_METHOD("set_billboard_mode", "value"), &BaseMaterial3D::set_billboard_mode);
	ClassDB::bind_method(D_METHOD("get_billboard_mode"), &BaseMaterial3D::get_billboard_mode);
	ClassDB::bind_method(D_METHOD("set_texture_filter", "value"), &BaseMaterial3D::set_texture_filter);
	ClassDB::bind_method(D_METHOD("get_texture_filter"), &BaseMaterial3D::get_texture_filter);
	ClassDB::bind_method(D_METHOD("set_uv1_scale", "value"), &BaseMaterial3D::set_uv1_scale);
	ClassDB::bind_method(D_METHOD("get_uv1_scale"), &BaseMaterial3D::get_uv1_scale);
	ClassDB::bind_method(D_METHOD("set_uv1_offset", "value"), &BaseMaterial3D::set_uv1_offset);
	ClassDB::bind_method(D_METHOD("get_uv1_offset"), &BaseMaterial3D::get_uv1_offset);
	ClassDB::bind_method(D_METHOD("set_uv2_scale", "value"), &BaseMaterial3D::set_uv2_scale);
	ClassDB::bind_method(D_METHOD("get_uv2_scale"), &BaseMaterial3D::get_uv2_scale);
	ClassDB::bind_method(D_METHOD("set_uv2_offset", "value"), &BaseMaterial3D::set_uv2_offset);
	ClassDB::bind_method(D_METHOD("get_uv2_offset"), &BaseMaterial3D::get_uv2_offset);
	ClassDB::bind_method(D_METHOD("set_point_size", "value"), &BaseMaterial3D::set_point_size);
	ClassDB::bind_method(D_METHOD("get_point_size"), &BaseMaterial3D::get_point_size);
	ClassDB::bind_method(D_METHOD("set_rim", "value"), &BaseMaterial3D::set_rim);
	ClassDB::bind_method(D_METHOD("get_rim"), &BaseMaterial3D::get_rim);
	// The indexed accessors take the enum value as their first argument. That position is what
	// lets ADD_PROPERTYI below put a fixed index in front of the assigned value.
	ClassDB::bind_method(D_METHOD("set_flag", "flag", "enable"), &BaseMaterial3D::set_flag);
	ClassDB::bind_method(D_METHOD("get_flag", "flag"), &BaseMaterial3D::get_flag);
	ClassDB::bind_method(D_METHOD("set_feature", "feature", "enable"), &BaseMaterial3D::set_feature);
	ClassDB::bind_method(D_METHOD("get_feature", "feature"), &BaseMaterial3D::get_feature);
	// One pair serves all texture slots, and scripts can use it directly with a TEXTURE_*
	// constant.
	ClassDB::bind_method(D_METHOD("set_texture", "param", "texture"), &BaseMaterial3D::set_texture);
	ClassDB::bind_method(D_METHOD("get_texture", "param"), &BaseMaterial3D::get_texture);

	// The property and accessor names differ: scripts see albedo_color, while the methods are
	// set_albedo and get_albedo. Saved scenes refer to the property name, so renaming it would
	// break them.
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "albedo_color"), "set_albedo", "get_albedo");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "roughness"), "set_roughness", "get_roughness");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "metallic"), "set_metallic", "get_metallic");
	// Another differing pair: metallic_specular is served by set_specular and get_specular.
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "metallic_specular"), "set_specular", "get_specular");
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "emission"), "set_emission", "get_emission");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "emission_energy_multiplier"), "set_emission_energy_multiplier", "get_emission_energy_multiplier");
	// The enum properties are declared as plain integers without a hint, so an inspector has no
	// list of names to offer for them.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "transparency"), "set_transparency", "get_transparency");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "alpha_scissor_threshold"), "set_alpha_scissor_threshold", "get_alpha_scissor_threshold");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "shading_mode"), "set_shading_mode", "get_shading_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "blend_mode"), "set_blend_mode", "get_blend_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "depth_draw_mode"), "set_depth_draw_mode", "get_depth_draw_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "cull_mode"), "set_cull_mode", "get_cull_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "billboard_mode"), "set_billboard_mode", "get_billboard_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "texture_filter"), "set_texture_filter", "get_texture_filter");
	// The UV scale and offset are three-component vectors, although texture coordinates have two;
	// triplanar mapping makes use of the third.
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "uv1_scale"), "set_uv1_scale", "get_uv1_scale");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "uv1_offset"), "set_uv1_offset", "get_uv1_offset");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "uv2_scale"), "set_uv2_scale", "get_uv2_scale");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "uv2_offset"), "set_uv2_offset", "get_uv2_offset");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "point_size"), "set_point_size", "get_point_size");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "rim"), "set_rim", "get_rim");
	// The index is passed ahead of the value: assigning albedo_texture calls
	// set_texture(TEXTURE_ALBEDO, texture), and reading it calls get_texture(TEXTURE_ALBEDO). A
	// wrong constant here would make two properties share one slot.
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "albedo_texture"), "set_texture", "get_texture", TEXTURE_ALBEDO);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "metallic_texture"), "set_texture", "get_texture", TEXTURE_METALLIC);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "roughness_texture"), "set_texture", "get_texture", TEXTURE_ROUGHNESS);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "emission_texture"), "set_texture", "get_texture", TEXTURE_EMISSION);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "normal_texture"), "set_texture", "get_texture", TEXTURE_NORMAL);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "rim_texture"), "set_texture", "get_texture", TEXTURE_RIM);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "clearcoat_texture"), "set_texture", "get_texture", TEXTURE_CLEARCOAT);
	// This slot's property is called a flowmap and has no _texture ending; the detail slots
	// further down lack that ending too. The constant decides which slot is used, not the name.
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "anisotropy_flowmap"), "set_texture", "get_texture", TEXTURE_FLOWMAP);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "ao_texture"), "set_texture", "get_texture", TEXTURE_AMBIENT_OCCLUSION);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "heightmap_texture"), "set_texture", "get_texture", TEXTURE_HEIGHTMAP);
	// The property shortens the name to subsurf_scatter, while the constants spell out
	// SUBSURFACE_SCATTERING and SUBSURFACE_TRANSMITTANCE.
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "subsurf_scatter_texture"), "set_texture", "get_texture", TEXTURE_SUBSURFACE_SCATTERING);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "subsurf_scatter_transmittance_texture"), "set_texture", "get_texture", TEXTURE_SUBSURFACE_TRANSMITTANCE);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "backlight_texture"), "set_texture", "get_texture", TEXTURE_BACKLIGHT);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "refraction_texture"), "set_texture", "get_texture", TEXTURE_REFRACTION);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "detail_mask"), "set_texture", "get_texture", TEXTURE_DETAIL_MASK);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "detail_albedo"), "set_texture", "get_texture", TEXTURE_DETAIL_ALBEDO);
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "detail_normal"), "set_texture", "get_texture", TEXTURE_DETAIL_NORMAL);
	// The combined texture has a slot of its own, so setting it leaves the separate occlusion,
	// roughness and metallic slots unchanged.
	ADD_PROPERTYI(PropertyInfo(Variant::OBJECT, "orm_texture"), "set_texture", "get_texture", TEXTURE_ORM);
	// From here the index selects an entry of _features: emission_enabled = true becomes
	// set_feature(FEATURE_EMISSION, true).
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "emission_enabled"), "set_feature", "get_feature", FEATURE_EMISSION);
	// The normal and heightmap switches map to constants ending in _MAPPING, unlike the texture
	// slots TEXTURE_NORMAL and TEXTURE_HEIGHTMAP. The two enums number separate arrays and can't
	// be exchanged.
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "normal_enabled"), "set_feature", "get_feature", FEATURE_NORMAL_MAPPING);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "rim_enabled"), "set_feature", "get_feature", FEATURE_RIM);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "clearcoat_enabled"), "set_feature", "get_feature", FEATURE_CLEARCOAT);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "anisotropy_enabled"), "set_feature", "get_feature", FEATURE_ANISOTROPY);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "ao_enabled"), "set_feature", "get_feature", FEATURE_AMBIENT_OCCLUSION);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "heightmap_enabled"), "set_feature", "get_feature", FEATURE_HEIGHT_MAPPING);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "subsurf_scatter_enabled"), "set_feature", "get_feature", FEATURE_SUBSURFACE_SCATTERING);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "subsurf_scatter_transmittance_enabled"), "set_feature", "get_feature", FEATURE_SUBSURFACE_TRANSMITTANCE);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "backlight_enabled"), "set_feature", "get_feature", FEATURE_BACKLIGHT);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "refraction_enabled"), "set_feature", "get_feature", FEATURE_REFRACTION);
	// A single switch covers the three detail textures: mask, albedo and normal.
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "detail_enabled"), "set_feature", "get_feature", FEATURE_DETAIL);
	// From here the index selects an entry of _flags. This one is phrased in the negative, so true
	// turns the depth test off.
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "no_depth_test"), "set_flag", "get_flag", FLAG_DISABLE_DEPTH_TEST);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "vertex_color_use_as_albedo"), "set_flag", "get_flag", FLAG_ALBEDO_FROM_VERTEX_COLOR);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "vertex_color_is_srgb"), "set_flag", "get_flag", FLAG_SRGB_VERTEX_COLOR);
	// Separate from point_size: the size is kept in its own field, and this flag tells whether it
	// is to be used.
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "use_point_size"), "set_flag", "get_flag", FLAG_USE_POINT_SIZE);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "fixed_size"), "set_flag", "get_flag", FLAG_FIXED_SIZE);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "billboard_keep_scale"), "set_flag", "get_flag", FLAG_BILLBOARD_KEEP_SCALE);
	// Each UV set has two triplanar flags, one for the mapping and one for world space. They are
	// independent entries, and setting one does not set the other.
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "uv1_triplanar"), "set_flag", "get_flag", FLAG_UV1_USE_TRIPLANAR);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "uv2_triplanar"), "set_flag", "get_flag", FLAG_UV2_USE_TRIPLANAR);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "uv1_world_triplanar"), "set_flag", "get_flag", FLAG_UV1_USE_WORLD_TRIPLANAR);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "uv2_world_triplanar"), "set_flag", "get_flag", FLAG_UV2_USE_WORLD_TRIPLANAR);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "ao_on_uv2"), "set_flag", "get_flag", FLAG_AO_ON_UV2);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "emission_on_uv2"), "set_flag", "get_flag", FLAG_EMISSION_ON_UV2);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "albedo_texture_force_srgb"), "set_flag", "get_flag", FLAG_ALBEDO_TEXTURE_FORCE_SRGB);
	// Negative again, like disable_ambient_light below: true means that the material does not
	// receive shadows.
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "disable_receive_shadows"), "set_flag", "get_flag", FLAG_DONT_RECEIVE_SHADOWS);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "disable_ambient_light"), "set_flag", "get_flag", FLAG_DISABLE_AMBIENT_LIGHT);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "shadow_to_opacity"), "set_flag", "get_flag", FLAG_USE_SHADOW_TO_OPACITY);
	// The one flag property that starts out true, because the constructor sets its entry.
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "texture_repeat"), "set_flag", "get_flag", FLAG_USE_TEXTURE_REPEAT);
	// The constant says INVERT where the property says flip; both mean the same entry.
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "heightmap_flip_texture"), "set_flag", "get_flag", FLAG_INVERT_HEIGHTMAP);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "subsurf_scatter_skin_mode"), "set_flag", "get_flag", FLAG_SUBSURFACE_MODE_SKIN);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "use_particle_trails"), "set_flag", "get_flag", FLAG_PARTICLE_TRAILS_MODE);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "albedo_texture_msdf"), "set_flag", "get_flag", FLAG_ALBEDO_TEXTURE_MSDF);
	ADD_PROPERTYI(PropertyInfo(Variant::BOOL, "disable_fog"), "set_flag", "get_flag", FLAG_DISABLE_FOG);

	// Binding publishes the constants by name, so scripts can write TEXTURE_ALBEDO instead of a
	// number when they call set_texture.
	BIND_ENUM_CONSTANT(TEXTURE_ALBEDO);
	BIND_ENUM_CONSTANT(TEXTURE_METALLIC);
	BIND_ENUM_CONSTANT(TEXTURE_ROUGHNESS);
	BIND_ENUM_CONSTANT(TEXTURE_EMISSION);
	BIND_ENUM_CONSTANT(TEXTURE_NORMAL);
	BIND_ENUM_CONSTANT(TEXTURE_RIM);
	BIND_ENUM_CONSTANT(TEXTURE_CLEARCOAT);
	BIND_ENUM_CONSTANT(TEXTURE_FLOWMAP);
	BIND_ENUM_CONSTANT(TEXTURE_AMBIENT_OCCLUSION);
	BIND_ENUM_CONSTANT(TEXTURE_HEIGHTMAP);
	BIND_ENUM_CONSTANT(TEXTURE_SUBSURFACE_SCATTERING);
	BIND_ENUM_CONSTANT(TEXTURE_SUBSURFACE_TRANSMITTANCE);
	BIND_ENUM_CONSTANT(TEXTURE_BACKLIGHT);
	BIND_ENUM_CONSTANT(TEXTURE_REFRACTION);
	BIND_ENUM_CONSTANT(TEXTURE_DETAIL_MASK);
	BIND_ENUM_CONSTANT(TEXTURE_DETAIL_ALBEDO);
	BIND_ENUM_CONSTANT(TEXTURE_DETAIL_NORMAL);
	BIND_ENUM_CONSTANT(TEXTURE_ORM);
	// The number of slots and not a slot itself: set_texture and get_texture refuse it. The other
	// _MAX constants checked above work the same way for their enums.
	BIND_ENUM_CONSTANT(TEXTURE_MAX);
	BIND_ENUM_CONSTANT(TEXTURE_FILTER_NEAREST);
	BIND_ENUM_CONSTANT(TEXTURE_FILTER_LINEAR);
	BIND_ENUM_CONSTANT(TEXTURE_FILTER_NEAREST_WITH_MIPMAPS);
	BIND_ENUM_CONSTANT(TEXTURE_FILTER_LINEAR_WITH_MIPMAPS);
	BIND_ENUM_CONSTANT(TEXTURE_FILTER_NEAREST_WITH_MIPMAPS_ANISOTROPIC);
	BIND_ENUM_CONSTANT(TEXTURE_FILTER_LINEAR_WITH_MIPMAPS_ANISOTROPIC);
	BIND_ENUM_CONSTANT(TEXTURE_FILTER_MAX);
	// The values below TRANSPARENCY_MAX are the ones that set_transparency accepts.
	BIND_ENUM_CONSTANT(TRANSPARENCY_DISABLED);
	BIND_ENUM_CONSTANT(TRANSPARENCY_ALPHA);
	BIND_ENUM_CONSTANT(TRANSPARENCY_ALPHA_SCISSOR);
	BIND_ENUM_CONSTANT(TRANSPARENCY_ALPHA_HASH);
	BIND_ENUM_CONSTANT(TRANSPARENCY_ALPHA_DEPTH_PRE_PASS);
	BIND_ENUM_CONSTANT(TRANSPARENCY_MAX);
	// Unshaded is a mode of its own here rather than a flag, so it can't be combined with
	// per-pixel or per-vertex shading.
	BIND_ENUM_CONSTANT(SHADING_MODE_UNSHADED);
	BIND_ENUM_CONSTANT(SHADING_MODE_PER_PIXEL);
	BIND_ENUM_CONSTANT(SHADING_MODE_PER_VERTEX);
	BIND_ENUM_CONSTANT(SHADING_MODE_MAX);
	// Indices for set_feature and get_feature. They overlap in value with the texture and flag
	// constants, so each set belongs with its own accessor.
	BIND_ENUM_CONSTANT(FEATURE_EMISSION);
	BIND_ENUM_CONSTANT(FEATURE_NORMAL_MAPPING);
	BIND_ENUM_CONSTANT(FEATURE_RIM);
	BIND_ENUM_CONSTANT(FEATURE_CLEARCOAT);
	BIND_ENUM_CONSTANT(FEATURE_ANISOTROPY);
	BIND_ENUM_CONSTANT(FEATURE_AMBIENT_OCCLUSION);
	BIND_ENUM_CONSTANT(FEATURE_HEIGHT_MAPPING);
	BIND_ENUM_CONSTANT(FEATURE_SUBSURFACE_SCATTERING);
	BIND_ENUM_CONSTANT(FEATURE_SUBSURFACE_TRANSMITTANCE);
	BIND_ENUM_CONSTANT(FEATURE_BACKLIGHT);
	BIND_ENUM_CONSTANT(FEATURE_REFRACTION);
	BIND_ENUM_CONSTANT(FEATURE_DETAIL);
	BIND_ENUM_CONSTANT(FEATURE_MAX);
	// The blend, depth draw, cull and billboard groups are bound without a _MAX constant, so a
	// script has no bound count to loop up to.
	BIND_ENUM_CONSTANT(BLEND_MODE_MIX);
	BIND_ENUM_CONSTANT(BLEND_MODE_ADD);
	BIND_ENUM_CONSTANT(BLEND_MODE_SUB);
	BIND_ENUM_CONSTANT(BLEND_MODE_MUL);
	BIND_ENUM_CONSTANT(BLEND_MODE_PREMULT_ALPHA);
	BIND_ENUM_CONSTANT(DEPTH_DRAW_OPAQUE_ONLY);
	BIND_ENUM_CONSTANT(DEPTH_DRAW_ALWAYS);
	BIND_ENUM_CONSTANT(DEPTH_DRAW_DISABLED);
	BIND_ENUM_CONSTANT(CULL_BACK);
	BIND_ENUM_CONSTANT(CULL_FRONT);
	BIND_ENUM_CONSTANT(CULL_DISABLED);
	// Indices for set_flag and get_flag. A new flag needs its enum value below FLAG_MAX, a
	// property line above and a constant here; the copy loop then picks it up without a change.
	BIND_ENUM_CONSTANT(FLAG_DISABLE_DEPTH_TEST);
	BIND_ENUM_CONSTANT(FLAG_ALBEDO_FROM_VERTEX_COLOR);
	BIND_ENUM_CONSTANT(FLAG_SRGB_VERTEX_COLOR);
	BIND_ENUM_CONSTANT(FLAG_USE_POINT_SIZE);
	BIND_ENUM_CONSTANT(FLAG_FIXED_SIZE);
	BIND_ENUM_CONSTANT(FLAG_BILLBOARD_KEEP_SCALE);
	BIND_ENUM_CONSTANT(FLAG_UV1_USE_TRIPLANAR);
	BIND_ENUM_CONSTANT(FLAG_UV2_USE_TRIPLANAR);
	BIND_ENUM_CONSTANT(FLAG_UV1_USE_WORLD_TRIPLANAR);
	BIND_ENUM_CONSTANT(FLAG_UV2_USE_WORLD_TRIPLANAR);
	BIND_ENUM_CONSTANT(FLAG_AO_ON_UV2);
	BIND_ENUM_CONSTANT(FLAG_EMISSION_ON_UV2);
	BIND_ENUM_CONSTANT(FLAG_ALBEDO_TEXTURE_FORCE_SRGB);
	BIND_ENUM_CONSTANT(FLAG_DONT_RECEIVE_SHADOWS);
	BIND_ENUM_CONSTANT(FLAG_DISABLE_AMBIENT_LIGHT);
	BIND_ENUM_CONSTANT(FLAG_USE_SHADOW_TO_OPACITY);
	BIND_ENUM_CONSTANT(FLAG_USE_TEXTURE_REPEAT);
	BIND_ENUM_CONSTANT(FLAG_INVERT_HEIGHTMAP);
	BIND_ENUM_CONSTANT(FLAG_SUBSURFACE_MODE_SKIN);
	BIND_ENUM_CONSTANT(FLAG_PARTICLE_TRAILS_MODE);
	BIND_ENUM_CONSTANT(FLAG_ALBEDO_TEXTURE_MSDF);
	BIND_ENUM_CONSTANT(FLAG_DISABLE_FOG);
	BIND_ENUM_CONSTANT(FLAG_MAX);
	// Billboarding is a mode with its own field, whereas FLAG_BILLBOARD_KEEP_SCALE and
	// FLAG_FIXED_SIZE are entries of _flags and are set separately.
	BIND_ENUM_CONSTANT(BILLBOARD_DISABLED);
	BIND_ENUM_CONSTANT(BILLBOARD_ENABLED);
	BIND_ENUM_CONSTANT(BILLBOARD_FIXED_Y);
	BIND_ENUM_CONSTANT(BILLBOARD_PARTICLES);
}

// Defined where texture2d.hpp is included, so the release of the references in _textures is
// compiled with the full Texture2D type. A texture shared with a duplicate lives on until its last
// reference is gone.
BaseMaterial3D::~BaseMaterial3D() = default;

} // namespace godot
