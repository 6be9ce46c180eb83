/*
 * Stores the look of a 3D surface as plain values: colours, scalar factors, render modes, UV
 * transforms, and three tables for flags, features and textures. The tables are indexed directly
 * by their enums, and each enum ends in a MAX entry that gives the table its size. Most setters
 * just assign one field and touch nothing else, so a value and the feature it belongs to are set
 * separately. StandardMaterial3D and ORMMaterial3D inherit all of this and add only their own
 * class identity.
 */
#pragma once

#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// Declared only, so callers that use a texture from get_texture must include its header
// themselves.
class Texture2D;

class BaseMaterial3D : public Material {
	GDCLASS(BaseMaterial3D, Material)

public:
	// Indices into _textures. They do not line up with Feature: emission is 3 here but 0 there, so
	// the two must not be swapped or cast into each other.
	enum TextureParam {
		TEXTURE_ALBEDO = 0,
		TEXTURE_METALLIC = 1,
		TEXTURE_ROUGHNESS = 2,
		TEXTURE_EMISSION = 3,
		TEXTURE_NORMAL = 4,
		TEXTURE_RIM = 5,
		TEXTURE_CLEARCOAT = 6,
		TEXTURE_FLOWMAP = 7,
		TEXTURE_AMBIENT_OCCLUSION = 8,
		TEXTURE_HEIGHTMAP = 9,
		TEXTURE_SUBSURFACE_SCATTERING = 10,
		TEXTURE_SUBSURFACE_TRANSMITTANCE = 11,
		TEXTURE_BACKLIGHT = 12,
		TEXTURE_REFRACTION = 13,
		TEXTURE_DETAIL_MASK = 14,
		TEXTURE_DETAIL_ALBEDO = 15,
		TEXTURE_DETAIL_NORMAL = 16,
		TEXTURE_ORM = 17,
		// A count and not a slot: valid parameters run from 0 to 17. A new texture goes before it,
		// and this number has to grow with it, or _textures will be too small.
		TEXTURE_MAX = 18,
	};
	enum TextureFilter {
		TEXTURE_FILTER_NEAREST = 0,
		TEXTURE_FILTER_LINEAR = 1,
		TEXTURE_FILTER_NEAREST_WITH_MIPMAPS = 2,
		TEXTURE_FILTER_LINEAR_WITH_MIPMAPS = 3,
		TEXTURE_FILTER_NEAREST_WITH_MIPMAPS_ANISOTROPIC = 4,
		TEXTURE_FILTER_LINEAR_WITH_MIPMAPS_ANISOTROPIC = 5,
		TEXTURE_FILTER_MAX = 6,
	};
	enum Transparency {
		TRANSPARENCY_DISABLED = 0,
		TRANSPARENCY_ALPHA = 1,
		TRANSPARENCY_ALPHA_SCISSOR = 2,
		TRANSPARENCY_ALPHA_HASH = 3,
		TRANSPARENCY_ALPHA_DEPTH_PRE_PASS = 4,
		TRANSPARENCY_MAX = 5,
	};
	enum ShadingMode {
		SHADING_MODE_UNSHADED = 0,
		SHADING_MODE_PER_PIXEL = 1,
		SHADING_MODE_PER_VERTEX = 2,
		SHADING_MODE_MAX = 3,
	};
	// Indices into _features, each an on/off switch kept apart from the values it concerns.
	// Calling set_emission, for instance, stores the colour but leaves FEATURE_EMISSION as it was.
	enum Feature {
		FEATURE_EMISSION = 0,
		FEATURE_NORMAL_MAPPING = 1,
		FEATURE_RIM = 2,
		FEATURE_CLEARCOAT = 3,
		FEATURE_ANISOTROPY = 4,
		FEATURE_AMBIENT_OCCLUSION = 5,
		FEATURE_HEIGHT_MAPPING = 6,
		FEATURE_SUBSURFACE_SCATTERING = 7,
		FEATURE_SUBSURFACE_TRANSMITTANCE = 8,
		FEATURE_BACKLIGHT = 9,
		FEATURE_REFRACTION = 10,
		FEATURE_DETAIL = 11,
		FEATURE_MAX = 12,
	};
	enum BlendMode {
		BLEND_MODE_MIX = 0,
		BLEND_MODE_ADD = 1,
		BLEND_MODE_SUB = 2,
		BLEND_MODE_MUL = 3,
		BLEND_MODE_PREMULT_ALPHA = 4,
	};
	enum DepthDrawMode {
		DEPTH_DRAW_OPAQUE_ONLY = 0,
		DEPTH_DRAW_ALWAYS = 1,
		DEPTH_DRAW_DISABLED = 2,
	};
	enum CullMode {
		CULL_BACK = 0,
		CULL_FRONT = 1,
		CULL_DISABLED = 2,
	};
	// Indices into _flags, not bit masks: FLAG_FIXED_SIZE is 4 because it is the fifth entry, so
	// flags cannot be combined with a bitwise or. Each one is set by its own set_flag call.
	enum Flags {
		FLAG_DISABLE_DEPTH_TEST = 0,
		FLAG_ALBEDO_FROM_VERTEX_COLOR = 1,
		FLAG_SRGB_VERTEX_COLOR = 2,
		FLAG_USE_POINT_SIZE = 3,
		FLAG_FIXED_SIZE = 4,
		FLAG_BILLBOARD_KEEP_SCALE = 5,
		FLAG_UV1_USE_TRIPLANAR = 6,
		FLAG_UV2_USE_TRIPLANAR = 7,
		FLAG_UV1_USE_WORLD_TRIPLANAR = 8,
		FLAG_UV2_USE_WORLD_TRIPLANAR = 9,
		FLAG_AO_ON_UV2 = 10,
		FLAG_EMISSION_ON_UV2 = 11,
		FLAG_ALBEDO_TEXTURE_FORCE_SRGB = 12,
		FLAG_DONT_RECEIVE_SHADOWS = 13,
		FLAG_DISABLE_AMBIENT_LIGHT = 14,
		FLAG_USE_SHADOW_TO_OPACITY = 15,
		FLAG_USE_TEXTURE_REPEAT = 16,
		FLAG_INVERT_HEIGHTMAP = 17,
		FLAG_SUBSURFACE_MODE_SKIN = 18,
		FLAG_PARTICLE_TRAILS_MODE = 19,
		FLAG_ALBEDO_TEXTURE_MSDF = 20,
		FLAG_DISABLE_FOG = 21,
		FLAG_MAX = 22,
	};
	enum BillboardMode {
		BILLBOARD_DISABLED = 0,
		BILLBOARD_ENABLED = 1,
		BILLBOARD_FIXED_Y = 2,
		BILLBOARD_PARTICLES = 3,
	};

private:
	// White, so that multiplying by it leaves a colour unchanged.
	Color _albedo = Color(1, 1, 1, 1);
	float _roughness = 1.0f;
	float _metallic = 0.0f;
	float _specular = 0.5f;
	// Black means no added light, whatever the energy multiplier is.
	Color _emission = Color(0, 0, 0, 1);
	float _emission_energy_multiplier = 1.0f;
	// Stored whatever the transparency mode is; choosing TRANSPARENCY_ALPHA_SCISSOR is a separate
	// call.
	float _alpha_scissor_threshold = 0.5f;
	float _point_size = 1.0f;
	float _rim = 1.0f;
	Transparency _transparency = TRANSPARENCY_DISABLED;
	ShadingMode _shading_mode = SHADING_MODE_PER_PIXEL;
	BlendMode _blend_mode = BLEND_MODE_MIX;
	DepthDrawMode _depth_draw_mode = DEPTH_DRAW_OPAQUE_ONLY;
	CullMode _cull_mode = CULL_BACK;
	BillboardMode _billboard_mode = BILLBOARD_DISABLED;
	TextureFilter _texture_filter = TEXTURE_FILTER_LINEAR_WITH_MIPMAPS;
	// A scale of one with the zero offset that Vector3 starts with leaves the UV coordinates as
	// the mesh gives them; the same holds for the second UV set.
	Vector3 _uv1_scale = Vector3(1, 1, 1);
	Vector3 _uv1_offset;
	Vector3 _uv2_scale = Vector3(1, 1, 1);
	Vector3 _uv2_offset;
	// The empty braces set every entry to false before the constructor body runs; without them the
	// values would be indeterminate. The same goes for _features.
	bool _flags[FLAG_MAX] = {};
	bool _features[FEATURE_MAX] = {};
	// One reference per TextureParam, null until a texture is set. Materials that hold the same
	// texture share it, since a Ref counts references and does not copy the object.
	Ref<Texture2D> _textures[TEXTURE_MAX];

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	// Out of line, so that the header only names what the generated one names.
	~BaseMaterial3D() override;

	BaseMaterial3D();

	// The setters written inline here accept any value as given, with no clamping, so a roughness
	// of 2.0 is stored and read back as 2.0.
	void set_albedo(const Color &p_albedo) { _albedo = p_albedo; }
	Color get_albedo() const { return _albedo; }
	// Narrowed to float on the way in and widened again by the getter: 0.5 survives exactly, while
	// 0.1 comes back a little off.
	void set_roughness(double p_roughness) { _roughness = p_roughness; }
	double get_roughness() const { return _roughness; }
	void set_metallic(double p_metallic) { _metallic = p_metallic; }
	double get_metallic() const { return _metallic; }
	void set_specular(double p_specular) { _specular = p_specular; }
	double get_specular() const { return _specular; }
	void set_emission(const Color &p_emission) { _emission = p_emission; }
	Color get_emission() const { return _emission; }
	void set_emission_energy_multiplier(double p_multiplier) { _emission_energy_multiplier = p_multiplier; }
	double get_emission_energy_multiplier() const { return _emission_energy_multiplier; }
	void set_alpha_scissor_threshold(double p_threshold) { _alpha_scissor_threshold = p_threshold; }
	double get_alpha_scissor_threshold() const { return _alpha_scissor_threshold; }
	void set_point_size(double p_size) { _point_size = p_size; }
	double get_point_size() const { return _point_size; }
	void set_rim(double p_rim) { _rim = p_rim; }
	double get_rim() const { return _rim; }
	void set_transparency(Transparency p_transparency);
	Transparency get_transparency() const { return _transparency; }
	void set_shading_mode(ShadingMode p_mode);
	ShadingMode get_shading_mode() const { return _shading_mode; }
	void set_blend_mode(BlendMode p_mode) { _blend_mode = p_mode; }
	BlendMode get_blend_mode() const { return _blend_mode; }
	void set_depth_draw_mode(DepthDrawMode p_mode) { _depth_draw_mode = p_mode; }
	DepthDrawMode get_depth_draw_mode() const { return _depth_draw_mode; }
	void set_cull_mode(CullMode p_mode) { _cull_mode = p_mode; }
	CullMode get_cull_mode() const { return _cull_mode; }
	void set_billboard_mode(BillboardMode p_mode) { _billboard_mode = p_mode; }
	BillboardMode get_billboard_mode() const { return _billboard_mode; }
	void set_texture_filter(TextureFilter p_filter) { _texture_filter = p_filter; }
	TextureFilter get_texture_filter() const { return _texture_filter; }
	void set_uv1_scale(const Vector3 &p_scale) { _uv1_scale = p_scale; }
	Vector3 get_uv1_scale() const { return _uv1_scale; }
	void set_uv1_offset(const Vector3 &p_offset) { _uv1_offset = p_offset; }
	Vector3 get_uv1_offset() const { return _uv1_offset; }
	void set_uv2_scale(const Vector3 &p_scale) { _uv2_scale = p_scale; }
	Vector3 get_uv2_scale() const { return _uv2_scale; }
	void set_uv2_offset(const Vector3 &p_offset) { _uv2_offset = p_offset; }
	Vector3 get_uv2_offset() const { return _uv2_offset; }

	// Takes a single flag as a table index, so FLAG_MAX is not a valid argument; it lies one past
	// the last entry. The same bound applies to FEATURE_MAX and TEXTURE_MAX in the methods below.
	void set_flag(Flags p_flag, bool p_enable);
	bool get_flag(Flags p_flag) const;
	void set_feature(Feature p_feature, bool p_enable);
	bool get_feature(Feature p_feature) const;
	void set_texture(TextureParam p_param, const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_texture(TextureParam p_param) const;
};

// A separate class with no fields of its own, so code working on a BaseMaterial3D pointer or
// reference handles it in the same way.
class StandardMaterial3D : public BaseMaterial3D {
	GDCLASS(StandardMaterial3D, BaseMaterial3D)

protected:
	// Hides the static method inherited from the base, so calling it through this class does not
	// bind the base's members a second time.
	static void _bind_methods() {}
};

// Differs from StandardMaterial3D only in its type: it has the same fields and the same defaults
// from the base, and TEXTURE_ORM is a slot that both have.
class ORMMaterial3D : public BaseMaterial3D {
	GDCLASS(ORMMaterial3D, BaseMaterial3D)

protected:
	static void _bind_methods() {}
};

} // namespace godot

// One line per nested enum, placed after the class and outside the namespace. An enum added to the
// class needs its own line here before bound methods can take or return it.
VARIANT_ENUM_CAST(godot::BaseMaterial3D::TextureParam);
VARIANT_ENUM_CAST(godot::BaseMaterial3D::TextureFilter);
VARIANT_ENUM_CAST(godot::BaseMaterial3D::Transparency);
VARIANT_ENUM_CAST(godot::BaseMaterial3D::ShadingMode);
VARIANT_ENUM_CAST(godot::BaseMaterial3D::Feature);
VARIANT_ENUM_CAST(godot::BaseMaterial3D::BlendMode);
VARIANT_ENUM_CAST(godot::BaseMaterial3D::DepthDrawMode);
VARIANT_ENUM_CAST(godot::BaseMaterial3D::CullMode);
VARIANT_ENUM_CAST(godot::BaseMaterial3D::Flags);
VARIANT_ENUM_CAST(godot::BaseMaterial3D::BillboardMode);
