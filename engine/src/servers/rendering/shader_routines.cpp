/*
 * Computes in plain C++ the colours that a fixed set of Godot shaders would give. The two make
 * functions at the end match a material's shader by its resource path and return a routine; the
 * surface one also fills r_setup with pass, culling, fog and similar settings. A routine's
 * constructor reads the uniforms once into its own fields and keeps no pointer to the material, so
 * a later parameter change shows only in a newly made routine. After that the colour and mask
 * methods are const and work from those fields and their arguments alone.
 */
#include "servers/rendering/shader_routines.hpp"

#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/variant/vector4.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace standin {

using namespace godot;

namespace {

// NaN fails both comparisons and comes back as NaN, so this bounds ordinary numbers and infinities
// but does not filter out NaN.
float shader_routines_clamp01(float p_v) {
	return p_v < 0.0f ? 0.0f : (p_v > 1.0f ? 1.0f : p_v);
}

// The edges must differ for a usable ramp at the edge itself, since their difference is the
// divisor. With edges 0 and 0.8, an input of 0.2 gives t = 0.25 and a result of 0.0625 * 2.5 =
// 0.156.
float smoothstep(float p_edge0, float p_edge1, float p_x) {
	const float t = shader_routines_clamp01((p_x - p_edge0) / (p_edge1 - p_edge0));
	return t * t * (3.0f - 2.0f * t);
}

// p_t is not clamped, so values outside 0..1 extrapolate past either colour. Alpha is blended as
// well, which is why several callers overwrite it afterwards.
Color mix(const Color &p_a, const Color &p_b, float p_t) {
	return Color(p_a.r + (p_b.r - p_a.r) * p_t, p_a.g + (p_b.g - p_a.g) * p_t, p_a.b + (p_b.b - p_a.b) * p_t, p_a.a + (p_b.a - p_a.a) * p_t);
}

// A uniform as the shader sees it: the material's value, or the shader's own default when unset.
float uniform_float(const ShaderMaterial *p_material, const char *p_name, float p_default) {
	const Variant value = p_material->get_shader_parameter(p_name);
	// An integer counts as a number here, so a parameter set to 1 works like 1.0. An unset
	// parameter is NIL and falls through to the default, as does a value of another type.
	if (value.get_type() == Variant::FLOAT || value.get_type() == Variant::INT) {
		return float(double(value));
	}
	return p_default;
}

bool uniform_bool(const ShaderMaterial *p_material, const char *p_name, bool p_default) {
	const Variant value = p_material->get_shader_parameter(p_name);
	if (value.get_type() == Variant::BOOL || value.get_type() == Variant::INT) {
		return bool(value);
	}
	return p_default;
}

Color uniform_color(const ShaderMaterial *p_material, const char *p_name, const Color &p_default) {
	const Variant value = p_material->get_shader_parameter(p_name);
	// Unlike the float and bool readers this one accepts a single type; anything but a Color gives
	// the default. The vector readers below are equally strict.
	return value.get_type() == Variant::COLOR ? Color(value) : p_default;
}

Vector2 uniform_vector2(const ShaderMaterial *p_material, const char *p_name, const Vector2 &p_default) {
	const Variant value = p_material->get_shader_parameter(p_name);
	return value.get_type() == Variant::VECTOR2 ? Vector2(value) : p_default;
}

Vector3 uniform_vector3(const ShaderMaterial *p_material, const char *p_name, const Vector3 &p_default) {
	const Variant value = p_material->get_shader_parameter(p_name);
	return value.get_type() == Variant::VECTOR3 ? Vector3(value) : p_default;
}

// Has no default to fall back on: an object that is not a Texture2D gives a null Ref, which
// callers must check before use.
Ref<Texture2D> uniform_texture(const ShaderMaterial *p_material, const char *p_name) {
	const Variant value = p_material->get_shader_parameter(p_name);
	return Ref<Texture2D>(Object::cast_to<Texture2D>(value.operator Object *()));
}

// Used by the vegetation only. Snow on the ground has its own colour inside SnowGroundRoutine, so
// a change here does not carry over to it.
const Color SNOW(0.92f, 0.94f, 0.98f, 1.0f);
const Color ICE(0.82f, 0.88f, 0.93f, 1.0f);

// water.gdshader: depth from the shore map (lake) or across the ribbon (stream), frosted by the freeze.
class WaterRoutine : public ShaderRoutine {
public:
	explicit WaterRoutine(const ShaderMaterial *p_material) {
		_stream = uniform_bool(p_material, "is_stream", false);
		_freeze = shader_routines_clamp01(uniform_float(p_material, "freeze_amount", 0.0f));
		_shallow = uniform_color(p_material, "shallow_color", Color(0.27f, 0.62f, 0.8f, 1.0f));
		_deep = uniform_color(p_material, "deep_color", Color(0.06f, 0.31f, 0.54f, 1.0f));
		_foam = uniform_color(p_material, "foam_color", Color(0.93f, 0.97f, 1.0f, 1.0f));
		_foam_depth = uniform_float(p_material, "foam_depth", 0.32f);
		_origin = uniform_vector2(p_material, "shore_map_origin", Vector2(-300.0f, -260.0f));
		_size = uniform_vector2(p_material, "shore_map_size", Vector2(369.0f, 390.5f));
		// The map is unpacked to floats once, here, so that albedo needs no texture access. If a
		// check below fails, _depth stays empty and the lake reads as depth 0 throughout.
		const Ref<Texture2D> shore = uniform_texture(p_material, "shore_map");
		if (shore.is_valid()) {
			Ref<Image> image = shore->get_image();
			if (image.is_valid() && !image->is_empty() && !image->is_compressed()) {
				// convert changes an image in place, so it is run on a copy and the texture's own
				// image keeps its format.
				Ref<Image> copy = Image::create_from_data(image->get_width(), image->get_height(), false, image->get_format(), image->get_data());
				copy->convert(Image::FORMAT_RGBA8);
				const PackedByteArray bytes = copy->get_data();
				// The loop below indexes four bytes per pixel, so it runs only if the converted
				// data has exactly that length. Width, height and _depth are set together and
				// therefore always agree.
				if (bytes.size() == int64_t(copy->get_width()) * copy->get_height() * 4) {
					_width = copy->get_width();
					_height = copy->get_height();
					_depth.resize(size_t(_width) * size_t(_height));
					for (size_t i = 0; i < _depth.size(); i++) {
						// Only the red byte of each pixel is kept: 0 becomes 0.0, 128 about 0.502
						// and 255 becomes 1.0.
						_depth[i] = float(bytes[int64_t(i * 4)]) * (1.0f / 255.0f);
					}
				}
			}
		}
	}

	// The lake branch uses fixed colours, so shallow_color, deep_color and foam_color affect only
	// the stream. Both branches set water and alpha separately, and the freeze is then applied to
	// the two in the same way.
	Color albedo(const RoutineVertex &p_vertex) const override {
		Color water;
		float alpha;
		if (_stream) {
			// Distance from the nearer bank, 0 at either side of the ribbon and 1 in the middle:
			// uv.x of 0.1 and 0.9 both give 0.2.
			const float bank = std::min(p_vertex.uv.x, 1.0f - p_vertex.uv.x) * 2.0f;
			water = mix(_shallow, _deep, smoothstep(0.0f, 0.8f, bank));
			// The foam's flicker along the ribbon averages to 0.6.
			const float foam = (1.0f - smoothstep(0.0f, _foam_depth, bank)) * 0.6f;
			water = mix(water, _foam, foam * _foam.a);
			// Runs from 80% of the shallow alpha at the bank to the full deep alpha from bank 0.8
			// inwards; with the default colours, from 0.8 to 1.
			alpha = _shallow.a * 0.8f + (_deep.a - _shallow.a * 0.8f) * smoothstep(0.0f, 0.8f, bank);
		} else {
			// World x and z become map coordinates. With the default origin and size, x = -115.5
			// gives 184.5 / 369 = 0.5. Points outside the map take its edge value, because
			// _depth_at clamps.
			const float depth = _depth_at((p_vertex.world_position.x - _origin.x) / _size.x, (p_vertex.world_position.z - _origin.y) / _size.y);
			water = mix(Color(0.32f, 0.52f, 0.5f), Color(0.05f, 0.18f, 0.26f), smoothstep(0.0f, 0.6f, depth));
			alpha = 0.55f + (0.92f - 0.55f) * smoothstep(0.0f, 0.4f, depth);
		}
		Color result = mix(water, ICE, _freeze);
		// Replaces the alpha that mix produced from water and ICE. Freezing closes the remaining
		// transparency: 0.55 at half freeze becomes 0.775, and a full freeze is opaque.
		result.a = alpha + (1.0f - alpha) * _freeze;
		return result;
	}

private:
	bool _stream = false;
	float _freeze = 0.0f;
	Color _shallow;
	Color _deep;
	Color _foam;
	float _foam_depth = 0.32f;
	Vector2 _origin;
	Vector2 _size;
	int _width = 0;
	int _height = 0;
	// Row by row, _width * _height values in 0..1; empty when there is no usable map.
	std::vector<float> _depth;

	// Bilinear and clamped to the edge, as filter_linear reads it; black (0) without a map.
	float _depth_at(float p_u, float p_v) const {
		// The finite test has to come first: a zero map size can make the coordinates infinite or
		// NaN, and converting such a value to int below would be undefined.
		if (_depth.empty() || !std::isfinite(p_u) || !std::isfinite(p_v)) {
			return 0.0f;
		}
		// Texel centres lie at half steps, hence the -0.5. For a width of 4, u = 0.5 gives x =
		// 1.5, an even blend of texels 1 and 2.
		const float x = std::clamp(p_u, 0.0f, 1.0f) * float(_width) - 0.5f;
		const float y = std::clamp(p_v, 0.0f, 1.0f) * float(_height) - 0.5f;
		const float fx = std::floor(x);
		const float fy = std::floor(y);
		const float tx = x - fx;
		const float ty = y - fy;
		// The index is clamped only after the fraction is taken. At u = 0, x is -0.5 and both
		// neighbours become texel 0, so the blend returns the edge value whatever the fraction.
		const int x0 = std::clamp(int(fx), 0, _width - 1);
		const int x1 = std::clamp(int(fx) + 1, 0, _width - 1);
		const int y0 = std::clamp(int(fy), 0, _height - 1);
		const int y1 = std::clamp(int(fy) + 1, 0, _height - 1);
		const float *row0 = &_depth[size_t(y0) * size_t(_width)];
		const float *row1 = &_depth[size_t(y1) * size_t(_width)];
		const float top = row0[x0] + (row0[x1] - row0[x0]) * tx;
		const float bottom = row1[x0] + (row1[x1] - row1[x0]) * tx;
		return top + (bottom - top) * ty;
	}
};

// veg_wind.gdshader: the colour shaded towards the foot of the sway span and capped with snow where
// the surface faces up.
class VegetationRoutine : public ShaderRoutine {
public:
	explicit VegetationRoutine(const ShaderMaterial *p_material) {
		_snow = shader_routines_clamp01(uniform_float(p_material, "snow_amount", 0.0f));
		_base_y = uniform_float(p_material, "sway_base_y", 0.0f);
		// The lower bound keeps the division in albedo away from zero when the span is set to 0 or
		// less.
		_span = std::max(uniform_float(p_material, "sway_span", 1.0f), 0.001f);
		_bottom_shade = uniform_float(p_material, "bottom_shade", 1.0f);
		_alpha = shader_routines_clamp01(uniform_float(p_material, "alpha", 1.0f));
		_normal_up = uniform_bool(p_material, "normal_up", false);
	}

	Color albedo(const RoutineVertex &p_vertex) const override {
		// Height within the sway span, measured in the mesh's own space so that placing the plant
		// higher or lower does not change it. With base 1, span 2 and bottom_shade 0.6, a vertex
		// at y = 2 gets h = 0.5 and shade 0.8.
		const float h = shader_routines_clamp01((p_vertex.local_position.y - _base_y) / _span);
		const float shade = _bottom_shade + (1.0f - _bottom_shade) * h;
		const Color base(p_vertex.color.r * shade, p_vertex.color.g * shade, p_vertex.color.b * shade);
		// normal_up treats the surface as facing straight up, so it takes the full snow_amount
		// whatever its real normal. Otherwise snow starts above a normal.y of 0.2 and is complete
		// at 0.7.
		const float up = _normal_up ? 1.0f : shader_routines_clamp01(p_vertex.world_normal.y);
		Color result = mix(base, SNOW, _snow * smoothstep(0.2f, 0.7f, up));
		result.a = _alpha;
		return result;
	}

private:
	float _snow = 0.0f;
	float _base_y = 0.0f;
	float _span = 1.0f;
	float _bottom_shade = 1.0f;
	float _alpha = 1.0f;
	bool _normal_up = false;
};

// rock.gdshader: darker below the water line.
class RockRoutine : public ShaderRoutine {
public:
	explicit RockRoutine(const ShaderMaterial *p_material) {
		_water_line = uniform_float(p_material, "water_line", -0.55f);
	}

	Color albedo(const RoutineVertex &p_vertex) const override {
		// With the default water line of -0.55 the rock is fully wet up to y = -0.60 and dry from
		// -0.43, with a smooth band between. Fully wet rock keeps 62% of its brightness.
		const float wet = 1.0f - smoothstep(_water_line - 0.05f, _water_line + 0.12f, p_vertex.world_position.y);
		const float shade = 1.0f + (0.62f - 1.0f) * wet;
		return Color(p_vertex.color.r * shade, p_vertex.color.g * shade, p_vertex.color.b * shade, 1.0f);
	}

private:
	float _water_line = -0.55f;
};

// snow_ground.gdshader: snow settles on flat ground above the water line.
class SnowGroundRoutine : public ShaderRoutine {
public:
	explicit SnowGroundRoutine(const ShaderMaterial *p_material) {
		_snow = shader_routines_clamp01(uniform_float(p_material, "snow_amount", 0.0f));
		_water_line = uniform_float(p_material, "snow_water_line", -0.55f);
	}

	Color albedo(const RoutineVertex &p_vertex) const override {
		// 0 on level ground and 1 on walls and overhangs, since a downward normal is clamped to 0.
		// Snow is complete up to 0.35, that is normal.y of 0.65 or more, and gone from 0.7.
		const float steep = 1.0f - shader_routines_clamp01(p_vertex.world_normal.y);
		// Keeps snow off the shore: none up to 0.05 above the water line, full cover from 0.35
		// above it.
		const float above_water = smoothstep(_water_line + 0.05f, _water_line + 0.35f, p_vertex.world_position.y);
		const float settle = _snow * above_water * (1.0f - smoothstep(0.35f, 0.7f, steep));
		Color result = mix(p_vertex.color, Color(0.93f, 0.95f, 1.0f), settle);
		result.a = 1.0f;
		return result;
	}

private:
	float _snow = 0.0f;
	float _water_line = -0.55f;
};

// toon.gdshader: the albedo uniform times the vertex colour.
class ToonRoutine : public ShaderRoutine {
public:
	explicit ToonRoutine(const ShaderMaterial *p_material) {
		_albedo = uniform_color(p_material, "albedo", Color(1, 1, 1, 1));
	}

	Color albedo(const RoutineVertex &p_vertex) const override {
		// The result is opaque whatever alpha the uniform or the vertex colour carries.
		return Color(_albedo.r * p_vertex.color.r, _albedo.g * p_vertex.color.g, _albedo.b * p_vertex.color.b, 1.0f);
	}

private:
	Color _albedo;
};

// kelp.gdshader: foot to tip along UV.y, darker towards the ribbon's edges.
class KelpRoutine : public ShaderRoutine {
public:
	explicit KelpRoutine(const ShaderMaterial *p_material) {
		_foot = uniform_color(p_material, "foot_color", Color(0.06f, 0.18f, 0.08f, 1.0f));
		_tip = uniform_color(p_material, "tip_color", Color(0.32f, 0.52f, 0.18f, 1.0f));
	}

	Color albedo(const RoutineVertex &p_vertex) const override {
		const float edge = std::fabs(p_vertex.uv.x - 0.5f) * 2.0f;
		// Squaring keeps the darkening close to the edges: halfway out (uv.x = 0.25) the shade is
		// still 0.9375, and at the very edge it is 0.75.
		const float shade = 1.0f + (0.75f - 1.0f) * edge * edge;
		const Color color = mix(_foot, _tip, p_vertex.uv.y);
		return Color(color.r * shade, color.g * shade, color.b * shade, 1.0f);
	}

private:
	Color _foot;
	Color _tip;
};

// lily.gdshader and every other shader whose fragment is the vertex colour as it is.
class VertexColorRoutine : public ShaderRoutine {
public:
	// Needs no uniforms; the emission that goes with lily.gdshader travels in the RoutineSetup
	// instead.
	Color albedo(const RoutineVertex &p_vertex) const override { return Color(p_vertex.color.r, p_vertex.color.g, p_vertex.color.b, 1.0f); }
};

// waterfall.gdshader: the sheet's colour, foam and thinning towards the edges, with its streaks at their
// mean (0.5) since the stand-in does not animate them.
class WaterfallRoutine : public ShaderRoutine {
public:
	explicit WaterfallRoutine(const ShaderMaterial *p_material) {
		_shallow = uniform_color(p_material, "shallow_color", Color(0.24f, 0.78f, 0.88f, 0.85f));
		_deep = uniform_color(p_material, "deep_color", Color(0.04f, 0.36f, 0.58f, 0.95f));
		_foam = uniform_color(p_material, "foam_color", Color(0.98f, 1.0f, 1.0f, 1.0f));
		_foam_amount = shader_routines_clamp01(uniform_float(p_material, "foam_amount", 0.65f));
	}

	Color albedo(const RoutineVertex &p_vertex) const override {
		const float streak = 0.5f;
		// 0 at both sides of the sheet and 1 in the middle; it steers both the colour and the
		// thinning.
		const float edge = std::sin(3.14159f * p_vertex.uv.x);
		// At the default foam_amount of 0.65 the streak term gives about 0.135 everywhere, and the
		// foot (uv.y = 1) adds 0.65. At 0 both edges of the first ramp are 1, the division gives
		// minus infinity, and the clamp turns that into no foam.
		const float foam = shader_routines_clamp01(smoothstep(1.0f - _foam_amount, 1.0f, streak) + smoothstep(0.8f, 1.0f, p_vertex.uv.y) * _foam_amount);
		Color color = mix(mix(_deep, _shallow, streak * edge), _foam, foam);
		// Set after the mixes so that foam does not alter the opacity. With the default colours it
		// is 0.9 in the middle and 0.495 at the sides.
		color.a = (_shallow.a + (_deep.a - _shallow.a) * streak) * (0.55f + 0.45f * edge);
		return color;
	}

private:
	Color _shallow;
	Color _deep;
	Color _foam;
	float _foam_amount = 0.65f;
};

// moon.gdshader: the disc lit from the side the phase puts the sun on; its normal is the sphere's own
// direction from its centre.
class MoonRoutine : public ShaderRoutine {
public:
	explicit MoonRoutine(const ShaderMaterial *p_material) {
		const float angle = shader_routines_clamp01(uniform_float(p_material, "phase", 0.5f)) * 6.2831853f;
		// Direction towards the light in the mesh's own space, so turning the moon turns its lit
		// side too. Phase 0 and 1 light the -Z side, 0.25 the +X side and 0.5 the +Z side.
		_light = Vector3(std::sin(angle), 0.0f, -std::cos(angle));
		_alpha = shader_routines_clamp01(uniform_float(p_material, "alpha", 0.0f));
	}

	Color albedo(const RoutineVertex &p_vertex) const override {
		const Vector3 n = p_vertex.local_position.normalized();
		// The narrow range around 0 makes a nearly sharp line between day and night, only slightly
		// softened.
		const float lit = smoothstep(-0.05f, 0.08f, n.dot(_light));
		const float maria = 0.9f + 0.1f * std::sin(n.x * 9.0f) * std::sin(n.y * 7.0f);
		const float shade = maria * (0.06f + 0.94f * lit);
		// The night side keeps 6% of the brightness and 15% of the opacity, so it stays faintly
		// visible. _alpha scales the whole disc, and its default of 0 hides it.
		return Color(0.93f * shade, 0.94f * shade, 1.0f * shade, _alpha * (0.15f + 0.85f * lit));
	}

private:
	Vector3 _light;
	float _alpha = 0.0f;
};

// aurora.gdshader: one curtain, color_a at the foot into color_b at the top, its folds and rays as they
// stand at the start of the clock (the stand-in does not animate them).
class AuroraRoutine : public ShaderRoutine {
public:
	explicit AuroraRoutine(const ShaderMaterial *p_material) {
		_foot = uniform_color(p_material, "color_a", Color(0.25f, 1.0f, 0.55f, 1.0f));
		_top = uniform_color(p_material, "color_b", Color(0.3f, 0.7f, 1.0f, 1.0f));
		_phase = uniform_float(p_material, "phase", 0.0f);
		_strength = shader_routines_clamp01(uniform_float(p_material, "strength", 0.0f));
	}

	Color albedo(const RoutineVertex &p_vertex) const override {
		// uv.y runs downwards: 1 is the foot of the curtain and 0 its top. alpha_mask turns v
		// round in the same way.
		Color color = mix(_foot, _top, 1.0f - p_vertex.uv.y);
		color.a = _strength * 0.8f;
		return color;
	}

	bool has_alpha_mask() const override { return true; }

	// The pattern's share of the opacity; albedo holds only the overall strength. Each factor lies
	// within 0..1, so the product does too. The foot, top and side ramps reach 0 at the borders,
	// which leaves the quad without a visible outline.
	float alpha_mask(float p_u, float p_v) const override {
		// phase takes the place of the time offset, so curtains with different phases show
		// different folds.
		const float t = _phase;
		const float folds = 0.55f + 0.45f * std::sin(p_u * 11.0f + std::sin(p_u * 3.0f + t) * 2.4f + t * 1.7f);
		const float rays = 0.7f + 0.3f * std::sin(p_u * 57.0f + t * 4.0f);
		const float height = 1.0f - p_v;
		const float foot = smoothstep(0.0f, 0.18f, height);
		const float top = 1.0f - smoothstep(0.45f, 1.0f, height);
		const float sides = smoothstep(0.0f, 0.15f, p_u) * smoothstep(0.0f, 0.15f, 1.0f - p_u);
		return folds * rays * foot * top * sides;
	}

private:
	Color _foot;
	Color _top;
	float _phase = 0.0f;
	float _strength = 0.0f;
};

// precip.gdshader: a streak or flake tinted by its particle colour with soft edges across it, and
// nothing inside the cabin's roofed boxes.
class PrecipRoutine : public ShaderRoutine {
public:
	explicit PrecipRoutine(const ShaderMaterial *p_material) {
		_tint = uniform_color(p_material, "tint", Color(1, 1, 1, 1));
		const Variant count = p_material->get_shader_parameter("shelter_count");
		// Clamped while still 64 bits wide, then narrowed, so that a huge value cannot wrap. The
		// upper limit of 3 is the length of _boxes, which albedo indexes with this count.
		_count = count.get_type() == Variant::INT ? int(std::clamp<int64_t>(int64_t(count), 0, 3)) : 0;
		_origin = uniform_vector3(p_material, "shelter_origin", Vector3());
		_cos = uniform_float(p_material, "shelter_cos", 1.0f);
		_sin = uniform_float(p_material, "shelter_sin", 0.0f);
		const char *mins[3] = { "smin0", "smin1", "smin2" };
		const char *maxs[3] = { "smax0", "smax1", "smax2" };
		const char *slopes[3] = { "sslope0", "sslope1", "sslope2" };
		for (int i = 0; i < 3; i++) {
			_boxes[i].min = uniform_vector3(p_material, mins[i], Vector3());
			_boxes[i].max = uniform_vector3(p_material, maxs[i], Vector3());
			const Variant slope = p_material->get_shader_parameter(slopes[i]);
			_boxes[i].slope = slope.get_type() == Variant::VECTOR4 ? Vector4(slope) : Vector4();
		}
	}

	Color albedo(const RoutineVertex &p_vertex) const override {
		const Vector3 d = p_vertex.world_position - _origin;
		// Turns the offset about the vertical axis into the shelter's own frame, where the boxes
		// are axis-aligned. The defaults of 1 and 0 leave it unturned.
		const Vector3 local(_cos * d.x - _sin * d.z, d.y, _sin * d.x + _cos * d.z);
		for (int i = 0; i < _count; i++) {
			if (_boxes[i].holds(local)) {
				return Color(0, 0, 0, 0);
			}
		}
		// Multiplied channel by channel, alpha included, so a particle that fades out through its
		// colour fades here too.
		return _tint * p_vertex.color;
	}

	bool has_alpha_mask() const override { return true; }

	float alpha_mask(float p_u, float p_v) const override {
		(void)p_v;
		// Full strength across the middle, from u = 0.2 to 0.8, then falling to 0 at both sides; u
		// = 0.1 gives 0.5.
		return 1.0f - smoothstep(0.6f, 1.0f, std::fabs(p_u * 2.0f - 1.0f));
	}

private:
	struct Box {
		Vector3 min;
		Vector3 max;
		// (slope_x, ridge_x, slope_z, ridge_z) of a gable ceiling.
		Vector4 slope;

		bool holds(const Vector3 &p) const {
			// max.y is the height at the ridge, and the ceiling drops by the slope for each unit
			// away from it: with max.y = 3 and slope_x = 0.5, it is at 2 two units from the ridge.
			// Zero slopes give a flat ceiling.
			const float ceiling = max.y - std::fabs(p.x - slope.y) * slope.x - std::fabs(p.z - slope.w) * slope.z;
			// The comparisons are strict, so a point on a wall is outside and a box left at its
			// zero defaults holds nothing.
			return p.x > min.x && p.x < max.x && p.z > min.z && p.z < max.z && p.y > min.y && p.y < ceiling;
		}
	};

	Color _tint;
	int _count = 0;
	Vector3 _origin;
	float _cos = 1.0f;
	float _sin = 0.0f;
	Box _boxes[3];
};

// uw_rays.gdshader: light shafts slanting down from the top of the screen, as they stand at the start of
// the clock.
class UnderwaterRaysRoutine : public CanvasRoutine {
public:
	explicit UnderwaterRaysRoutine(const ShaderMaterial *p_material) {
		_amount = shader_routines_clamp01(uniform_float(p_material, "uw_amount", 0.0f));
	}

	Color color(float p_u, float p_v) const override {
		// Adding part of v slants the shafts: the same shaft sits 0.35 further left at the bottom
		// of the screen than at the top.
		const float x = p_u + p_v * 0.35f;
		const float shafts = 0.5f + 0.5f * std::sin(x * 23.0f) * std::sin(x * 9.0f);
		const float fall = 1.0f - smoothstep(0.0f, 0.85f, p_v);
		// Squaring narrows the bright shafts and widens the gaps. Alpha cannot exceed 0.22, and
		// the rays are gone from v = 0.85 down.
		return Color(0.7f, 0.95f, 1.0f, shafts * shafts * fall * 0.22f * _amount);
	}

private:
	float _amount = 0.0f;
};

// sail.gdshader: the cloth's base colour. The name painted over it comes from a picture of text, which
// the stand-in cannot draw, so the mark is left off rather than read as an opaque grey picture.
class SailRoutine : public ShaderRoutine {
public:
	explicit SailRoutine(const ShaderMaterial *p_material) {
		_base = uniform_color(p_material, "base_color", Color(0.92f, 0.88f, 0.76f, 1.0f));
	}

	Color albedo(const RoutineVertex &p_vertex) const override {
		(void)p_vertex;
		return Color(_base.r, _base.g, _base.b, 1.0f);
	}

private:
	Color _base;
};

} // namespace

// Returns null when there is no material or shader, leaving r_setup untouched, and also for an
// unlisted path, by which time r_setup has been reset. Callers must handle null in both cases.
std::shared_ptr<const ShaderRoutine> make_shader_routine(const ShaderMaterial *p_material, RoutineSetup &r_setup) {
	if (!p_material || p_material->get_shader().is_null()) {
		return nullptr;
	}
	const String path = p_material->get_shader()->get_path();
	// Reset first because the branches set only what differs from the defaults; without it,
	// settings from an earlier material would carry over.
	r_setup = RoutineSetup();
	// The whole path is compared, so moving or renaming a shader file makes its branch stop
	// matching.
	if (path == "res://assets/water.gdshader") {
		r_setup.pass = RoutineSetup::PASS_BLEND;
		r_setup.cull_disabled = true;
		return std::make_shared<WaterRoutine>(p_material);
	}
	if (path == "res://assets/veg_wind.gdshader") {
		// Writing ALPHA_SCISSOR_THRESHOLD makes every veg_wind surface a cut-out.
		r_setup.pass = RoutineSetup::PASS_SCISSOR;
		r_setup.scissor = 0.4f;
		r_setup.cull_disabled = true;
		// The texture is passed on only when the switch is set; a blade_tex that is assigned but
		// switched off has no effect.
		if (uniform_bool(p_material, "use_blade_tex", false)) {
			r_setup.texture = uniform_texture(p_material, "blade_tex");
		}
		return std::make_shared<VegetationRoutine>(p_material);
	}
	if (path == "res://assets/rock.gdshader") {
		r_setup.cull_disabled = true;
		return std::make_shared<RockRoutine>(p_material);
	}
	if (path == "res://assets/snow_ground.gdshader") {
		return std::make_shared<SnowGroundRoutine>(p_material);
	}
	if (path == "res://assets/toon.gdshader") {
		return std::make_shared<ToonRoutine>(p_material);
	}
	if (path == "res://assets/kelp.gdshader") {
		r_setup.cull_disabled = true;
		return std::make_shared<KelpRoutine>(p_material);
	}
	if (path == "res://assets/lily.gdshader") {
		r_setup.cull_disabled = true;
		const Variant emission = p_material->get_shader_parameter("emission");
		if (emission.get_type() == Variant::VECTOR3) {
			const Vector3 value = emission;
			r_setup.emission = Color(value.x, value.y, value.z);
		}
		return std::make_shared<VertexColorRoutine>();
	}
	if (path == "res://assets/waterfall.gdshader") {
		r_setup.pass = RoutineSetup::PASS_BLEND;
		r_setup.cull_disabled = true;
		return std::make_shared<WaterfallRoutine>(p_material);
	}
	if (path == "res://assets/sail.gdshader") {
		r_setup.cull_disabled = true;
		return std::make_shared<SailRoutine>(p_material);
	}
	if (path == "res://assets/moon.gdshader") {
		r_setup.pass = RoutineSetup::PASS_BLEND;
		// MoonRoutine works out its own lit and dark sides, so scene lighting on top would shade
		// the disc twice.
		r_setup.unshaded = true;
		r_setup.fog = false;
		return std::make_shared<MoonRoutine>(p_material);
	}
	if (path == "res://assets/aurora.gdshader") {
		r_setup.pass = RoutineSetup::PASS_BLEND;
		r_setup.additive = true;
		r_setup.unshaded = true;
		r_setup.fog = false;
		r_setup.cull_disabled = true;
		return std::make_shared<AuroraRoutine>(p_material);
	}
	if (path == "res://assets/precip.gdshader") {
		r_setup.pass = RoutineSetup::PASS_BLEND;
		r_setup.unshaded = true;
		r_setup.fog = false;
		r_setup.cull_disabled = true;
		// An unset fixed_y counts as true and selects FACING_CAMERA_Y.
		r_setup.facing = uniform_bool(p_material, "fixed_y", true) ? RoutineSetup::FACING_CAMERA_Y : RoutineSetup::FACING_CAMERA;
		return std::make_shared<PrecipRoutine>(p_material);
	}
	return nullptr;
}

// Canvas routines have an interface of their own, taking only u and v, and no RoutineSetup. A
// surface shader's path gives null here, just as this one's path does in make_shader_routine.
std::shared_ptr<const CanvasRoutine> make_canvas_routine(const ShaderMaterial *p_material) {
	if (!p_material || p_material->get_shader().is_null()) {
		return nullptr;
	}
	if (p_material->get_shader()->get_path() == "res://assets/uw_rays.gdshader") {
		return std::make_shared<UnderwaterRaysRoutine>(p_material);
	}
	return nullptr;
}

} // namespace standin
