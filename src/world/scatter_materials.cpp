/*
 * Builds the materials, a particle texture and quad, and two kinds of particle emitter for
 * scattered scenery. The rock and wind makers ask load_shader for their shader; when it comes back
 * null, rocks and swaying meshes fall back to the plain vertex-colour material, while
 * make_wind_material itself reports null. The dot texture suits make_billboard_quad, whose quad
 * takes the scale and colour that make_spray_particles gives its particles. Nothing is remembered
 * between calls: each maker returns a fresh object, and only a loaded shader may be shared,
 * through the engine's resource cache.
 */
#include "world/scatter_materials.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/gpu_particles3d.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/gradient_texture1_d.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/particle_process_material.hpp>
#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/classes/quad_mesh.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace godot {

namespace {

const char *ROCK_SHADER_PATH = "res://assets/rock.gdshader";
const char *WIND_SHADER_PATH = "res://assets/veg_wind.gdshader";

// The shore's default water level; the rock shader darkens and wets the stone below it.
constexpr float ROCK_WATER_LINE = -0.55f;

// One emission cycle is one period of the 2.8 rad/s shore wave (2π / 2.8).
constexpr float SPRAY_LIFETIME = 2.2439947f;
// Tied to SPRAY_LIFETIME by 2π / 2.8 = 2.24399: changing one of them alone makes the bursts drift
// against the wave, a little more each cycle.
constexpr double SPRAY_WAVE_SPEED = 2.8;

const Color MOTE_COLOR = Color(0.52f, 0.92f, 0.62f, 1.0f);

// Null stands for three cases alike: no resource loader, nothing at the path, or a resource of
// another type, which the cast turns away.
Ref<Shader> load_shader(const char *p_path) {
	ResourceLoader *loader = ResourceLoader::get_singleton();
	// Asking first keeps a missing shader quiet; the fallbacks are normal game states.
	if (loader == nullptr || !loader->exists(p_path)) {
		return Ref<Shader>();
	}
	// REUSE hands back the cached shader if it is already loaded. Parameters still stay apart,
	// because each maker creates its own ShaderMaterial.
	Ref<Resource> resource = loader->load(p_path, "", ResourceLoader::CACHE_MODE_REUSE);
	return Ref<Shader>(Object::cast_to<Shader>(resource.ptr()));
}

// Exactly the listed points: a new gradient's two default points must not stay in the ramp.
Ref<Gradient> make_ramp(std::initializer_list<std::pair<float, Color>> p_points) {
	PackedFloat32Array offsets;
	PackedColorArray colors;
	for (const std::pair<float, Color> &point : p_points) {
		offsets.push_back(point.first);
		colors.push_back(point.second);
	}
	Ref<Gradient> ramp;
	ramp.instantiate();
	// Each setter resizes the gradient's point list to its array, so both arrays must have the
	// same length; the loop above adds one entry to each per point.
	ramp->set_offsets(offsets);
	ramp->set_colors(colors);
	return ramp;
}

// Returns how far into its cycle an emitter must start so that the next cycle, and with it the
// burst, begins at the right moment. For extent 0 the phase is 1.5708 / 2.8 = 0.561 s, so the
// emitter starts 2.244 - 0.561 = 1.683 s in and bursts 0.561 s later.
float spray_pre_process_time(float p_extent) {
	// The burst comes when 2.8·t + 1.7·extent reaches π/2 (mod 2π); fmod keeps the dividend's sign.
	const float phase = float(std::fmod((Math_PI / 2.0 - 1.7 * double(p_extent)) / SPRAY_WAVE_SPEED, double(SPRAY_LIFETIME)));
	if (phase >= 0.0f) {
		return SPRAY_LIFETIME - phase;
	}
	// Extent 1 gives -0.129 / 2.8 = -0.046 s, a moment already past. One lifetime later the same
	// point of the wave returns, at 2.198 s, which leaves 0.046 s to pre-process.
	return SPRAY_LIFETIME - (phase + SPRAY_LIFETIME);
}

} // namespace

Ref<StandardMaterial3D> make_vertex_color_material(const Color &p_emission) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_albedo(Color(1, 1, 1, 1));
	material->set_roughness(1.0f);
	material->set_metallic(0.0f);
	// Without this flag the vertex colours would be ignored and the surface would stay white.
	material->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
	// Alpha plays no part: black with alpha 1 leaves emission off, while a single channel of 0.1
	// turns it on.
	if (p_emission.r > 0.0f || p_emission.g > 0.0f || p_emission.b > 0.0f) {
		material->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
		material->set_emission(p_emission);
	}
	return material;
}

Ref<Material> make_plain_vertex_color_material() {
	return make_vertex_color_material(Color(0, 0, 0, 1));
}

// The return type is the base Material because the two outcomes differ in class. A caller that
// wants to set shader parameters has to cast the result and test it first.
Ref<Material> make_rock_material() {
	Ref<Shader> shader = load_shader(ROCK_SHADER_PATH);
	if (shader.is_null()) {
		return make_plain_vertex_color_material();
	}
	Ref<ShaderMaterial> material;
	material.instantiate();
	material->set_shader(shader);
	material->set_shader_parameter("water_line", ROCK_WATER_LINE);
	return material;
}

// No substitute is made here, so null tells the caller that there is no sway to drive;
// apply_wind_material supplies the plain material itself.
Ref<ShaderMaterial> make_wind_material(float p_sway_base_y, float p_sway_span, float p_sway_strength) {
	Ref<Shader> shader = load_shader(WIND_SHADER_PATH);
	if (shader.is_null()) {
		return Ref<ShaderMaterial>();
	}
	Ref<ShaderMaterial> material;
	material.instantiate();
	material->set_shader(shader);
	material->set_shader_parameter("sway_base_y", p_sway_base_y);
	material->set_shader_parameter("sway_span", p_sway_span);
	material->set_shader_parameter("sway_strength", p_sway_strength);
	return material;
}

// The material goes on the mesh resource, so whatever draws this mesh shows it, unless overridden.
// A null mesh or one of another class matches neither cast and stays untouched, yet the wind
// material is still returned.
Ref<ShaderMaterial> apply_wind_material(const Ref<Mesh> &p_mesh, float p_sway_base_y, float p_sway_span, float p_sway_strength) {
	Ref<ShaderMaterial> wind = make_wind_material(p_sway_base_y, p_sway_span, p_sway_strength);
	Ref<Material> material = wind.is_valid() ? Ref<Material>(wind) : make_plain_vertex_color_material();
	if (PrimitiveMesh *primitive = Object::cast_to<PrimitiveMesh>(p_mesh.ptr())) {
		primitive->set_material(material);
	} else if (ArrayMesh *array_mesh = Object::cast_to<ArrayMesh>(p_mesh.ptr())) {
		// Only surface 0 is dressed, and it must exist before this call: an empty array mesh has
		// no slot to set.
		if (array_mesh->get_surface_count() > 0) {
			array_mesh->surface_set_material(0, material);
		}
	}
	return wind;
}

Ref<Texture2D> make_soft_dot_texture() {
	const int size = 32;
	Ref<Image> image = Image::create_empty(size, size, false, Image::FORMAT_RGBA8);
	if (image.is_null()) {
		return Ref<Texture2D>();
	}
	for (int y = 0; y < size; y++) {
		for (int x = 0; x < size; x++) {
			// Sampling at pixel centres keeps the dot symmetric: column 0 gives -0.96875 and
			// column 31 gives 0.96875.
			const float u = 2.0f * (float(x) + 0.5f) / float(size) - 1.0f;
			const float w = 2.0f * (float(y) + 0.5f) / float(size) - 1.0f;
			const float r = std::sqrt(u * u + w * w);
			// Outside the unit circle 1 - r is negative, and pow with the exponent 1.7 would
			// return NaN; the max turns that into alpha 0. A corner has r = 1.37 and gets 0, the
			// four middle pixels have r = 0.044 and get about 0.83.
			const float alpha = 0.9f * std::pow(std::max(0.0f, 1.0f - r), 1.7f);
			image->set_pixel(x, y, Color(1, 1, 1, alpha));
		}
	}
	return ImageTexture::create_from_image(image);
}

Ref<Mesh> make_billboard_quad(const Ref<Texture2D> &p_texture) {
	Ref<QuadMesh> quad;
	quad.instantiate();
	quad->set_size(Vector2(1, 1));

	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	material->set_billboard_mode(BaseMaterial3D::BILLBOARD_PARTICLES);
	// Billboarding would otherwise drop the particle's scale, and on a 1 × 1 quad that scale is
	// what sets the visible size.
	material->set_flag(BaseMaterial3D::FLAG_BILLBOARD_KEEP_SCALE, true);
	material->set_texture(BaseMaterial3D::TEXTURE_ALBEDO, p_texture);
	// The particle's ramp colour arrives as vertex colour, so this flag is what lets a fade in
	// alpha show.
	material->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
	material->set_flag(BaseMaterial3D::FLAG_DONT_RECEIVE_SHADOWS, true);
	quad->set_material(material);
	return quad;
}

// p_extent sets both the width of the source and, through spray_pre_process_time, the moment of
// the bursts. The node has no parent yet, so the caller must add it to the tree or free it.
GPUParticles3D *make_spray_particles(const Vector3 &p_position, const Ref<Mesh> &p_mesh, const SprayParams &p_params, float p_extent) {
	GPUParticles3D *spray = memnew(GPUParticles3D);
	spray->set_position(p_position);
	// A new amount restarts the emitter, so it is set only when it changes; below 1 the engine refuses it.
	if (p_params.amount >= 1 && p_params.amount != spray->get_amount()) {
		spray->set_amount(p_params.amount);
	}
	// With explosiveness 1 the particles leave together at the start of a cycle, and a cycle lasts
	// one lifetime; that keeps the bursts in time with the wave.
	spray->set_lifetime(SPRAY_LIFETIME);
	spray->set_one_shot(false);
	spray->set_explosiveness_ratio(1.0f);
	spray->set_randomness_ratio(0.06f);
	spray->set_draw_pass_mesh(0, p_mesh);

	// The engine culls the emitter by this box, so it grows with the launch speed; too small a box
	// would make spray vanish while still in view. Speed 1 gives 12 × 10 × 12, with y from -4 to
	// 6.
	const float box = 3.0f * p_params.speed + 3.0f;
	spray->set_visibility_aabb(AABB(Vector3(-box, -4.0f, -box), Vector3(2.0f * box, 2.0f * p_params.speed + 8.0f, 2.0f * box)));

	Ref<ParticleProcessMaterial> process;
	process.instantiate();
	process->set_emission_shape(ParticleProcessMaterial::EMISSION_SHAPE_SPHERE);
	// The floor of 0.12 takes over below an extent of about 0.22; extent 1 gives a radius of 0.55.
	process->set_emission_sphere_radius(std::max(0.12f, 0.55f * p_extent));
	process->set_direction(Vector3(0, 1, 0));
	process->set_spread(p_params.spread);
	process->set_gravity(Vector3(0, -9.5f, 0));
	process->set_param_min(ParticleProcessMaterial::PARAM_INITIAL_LINEAR_VELOCITY, 2.2f * p_params.speed);
	process->set_param_max(ParticleProcessMaterial::PARAM_INITIAL_LINEAR_VELOCITY, 4.8f * p_params.speed);
	process->set_param_min(ParticleProcessMaterial::PARAM_DAMPING, 0.75f * p_params.damping);
	process->set_param_max(ParticleProcessMaterial::PARAM_DAMPING, 1.6f * p_params.damping);
	process->set_param_min(ParticleProcessMaterial::PARAM_SCALE, 0.05f * p_params.size);
	process->set_param_max(ParticleProcessMaterial::PARAM_SCALE, 0.15f * p_params.size);

	// The inner points scale with the fade end, so the curve keeps its shape. A value of 0.5 puts
	// them at 0.035, 0.17, 0.335 and 0.5, and the last point holds alpha at 0 for the rest of the
	// life.
	const float fade = p_params.fade_end;
	Ref<GradientTexture1D> ramp_texture;
	ramp_texture.instantiate();
	ramp_texture->set_gradient(make_ramp({
			{ 0.0f, Color(1, 1, 1, 0) },
			{ 0.07f * fade, Color(1, 1, 1, 0.95f) },
			{ 0.34f * fade, Color(1, 1, 1, 0.74f) },
			{ 0.67f * fade, Color(1, 1, 1, 0.32f) },
			{ fade, Color(1, 1, 1, 0) },
			{ 1.0f, Color(1, 1, 1, 0) },
	}));
	process->set_color_ramp(ramp_texture);
	spray->set_process_material(process);

	spray->set_pre_process_time(spray_pre_process_time(p_extent));
	return spray;
}

CPUParticles3D *make_glow_motes(const Vector3 &p_position) {
	Ref<StandardMaterial3D> mote_material;
	mote_material.instantiate();
	mote_material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	mote_material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	mote_material->set_albedo(MOTE_COLOR);

	Ref<SphereMesh> mote;
	mote.instantiate();
	mote->set_radius(0.012f);
	// A SphereMesh is round only when its height is twice its radius, so change the two together.
	mote->set_height(0.024f);
	mote->set_radial_segments(5);
	mote->set_rings(2);
	mote->set_material(mote_material);

	// Fade in over the first quarter of a life, out over the rest.
	Ref<Gradient> ramp = make_ramp({
			{ 0.0f, Color(MOTE_COLOR.r, MOTE_COLOR.g, MOTE_COLOR.b, 0) },
			{ 0.25f, MOTE_COLOR },
			{ 1.0f, Color(MOTE_COLOR.r, MOTE_COLOR.g, MOTE_COLOR.b, 0) },
	});

	CPUParticles3D *motes = memnew(CPUParticles3D);
	if (motes->get_amount() != 8) {
		motes->set_amount(8);
	}
	motes->set_lifetime(5.0);
	// Shortens each life by up to 60 %, so motes last between 2 and 5 s and do not end in step.
	motes->set_lifetime_randomness(0.6);
	motes->set_randomness_ratio(0.4f);
	motes->set_mesh(mote);
	motes->set_color_ramp(ramp);
	motes->set_direction(Vector3(0, 1, 0));
	motes->set_spread(40.0f);
	// Gravity points up here, so a mote slowly gains speed as it rises instead of falling back.
	motes->set_gravity(Vector3(0, 0.02f, 0));
	motes->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.05f);
	motes->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.18f);
	motes->set_param_min(CPUParticles3D::PARAM_SCALE, 0.6f);
	motes->set_param_max(CPUParticles3D::PARAM_SCALE, 1.4f);
	motes->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	motes->set_emission_sphere_radius(0.55f);
	// A new CPUParticles3D emits by default; without this line the motes would start as soon as
	// the node enters the tree.
	motes->set_emitting(false);
	motes->set_position(p_position);
	return motes;
}

} // namespace godot
