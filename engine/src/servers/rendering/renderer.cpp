#include "servers/rendering/renderer.hpp"

#include "servers/rendering/shader_routines.hpp"

#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/light3d.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/procedural_sky_material.hpp>
#include <godot_cpp/classes/project_settings.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sky.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/classes/world_environment.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

// The frame is built in three steps: the scene is read on the calling thread into plain data (surfaces,
// shading, instances); the instances are transformed, lit, clipped and set up as screen triangles in
// parallel chunks whose results are joined in chunk order; the screen is then filled in bands of rows,
// each band drawing every triangle that touches it in the same order. Every pixel is computed from the
// triangle alone (no incremental stepping), so the bytes do not depend on how the work was split.

namespace standin {

using namespace godot;

namespace {

std::atomic<int> render_threads{ 0 };

const int BAND_HEIGHT = 16;
const float PI_F = 3.14159265358979f;

struct Rgb {
	float r = 0.0f;
	float g = 0.0f;
	float b = 0.0f;
};

struct TextureData {
	int width = 0;
	int height = 0;
	std::vector<uint8_t> rgba;
};

enum PassKind {
	PASS_OPAQUE,
	PASS_SCISSOR,
	PASS_BLEND,
};

struct Shading {
	Color albedo = Color(1, 1, 1, 1);
	bool use_vertex_color = false;
	bool unshaded = false;
	bool ambient = true;
	bool fog = true;
	bool depth_test = true;
	bool repeat = true;
	int cull = BaseMaterial3D::CULL_BACK;
	PassKind pass = PASS_OPAQUE;
	float scissor = 0.5f;
	int blend = BaseMaterial3D::BLEND_MODE_MIX;
	Rgb emission;
	const TextureData *texture = nullptr;
	float uv_scale[2] = { 1.0f, 1.0f };
	float uv_offset[2] = { 0.0f, 0.0f };
	// The game's own shader, when the stand-in has a routine for it.
	std::shared_ptr<const ShaderRoutine> routine;
};

// One mesh surface as triangles, read once per frame however many instances use it.
struct SurfaceData {
	std::vector<Vector3> positions;
	std::vector<Vector3> normals;
	std::vector<Color> colors;
	std::vector<Vector2> uvs;
	std::vector<int32_t> triangles;
	Vector3 box_min;
	Vector3 box_max;
};

struct Item {
	const SurfaceData *surface = nullptr;
	uint32_t shading = 0;
	Transform3D model_view;
	// (model_view basis)^-T, for normals.
	Basis normal_basis;
	Color color = Color(1, 1, 1, 1);
	float opacity = 1.0f;
};

struct SunLight {
	// Towards the light, in view space.
	Vector3 view_dir;
	Rgb color;
};

struct PointLight {
	Vector3 view_position;
	Rgb color;
	float range = 5.0f;
	float decay = 1.0f;
};

struct Frame {
	int width = 0;
	int height = 0;
	bool have_camera = false;
	bool orthogonal = false;
	float fx = 1.0f;
	float fy = 1.0f;
	float near = 0.05f;
	float far = 4000.0f;
	float h_offset = 0.0f;
	float v_offset = 0.0f;
	Basis camera_basis;
	Transform3D camera_transform;

	std::vector<SunLight> suns;
	std::vector<PointLight> points;
	Rgb ambient;

	enum Background {
		BACKGROUND_COLOR,
		BACKGROUND_SKY,
	} background = BACKGROUND_COLOR;
	Rgb background_color;
	Rgb sky_top;
	Rgb sky_horizon;
	Rgb ground_bottom;
	Rgb ground_horizon;
	float sky_curve = 0.15f;
	float ground_curve = 0.02f;

	bool fog = false;
	float fog_density = 0.0f;
	Rgb fog_color;
	float fog_sky = 0.0f;
};

// A vertex after the model-view transform.
struct ViewVertex {
	Vector3 local;
	Vector3 position;
	Vector3 normal;
	Color color;
	Vector2 uv;
};

// A vertex in clip space with its shaded attributes: r, g, b, a, u, v, fog.
struct ClipVertex {
	float x, y, w, d;
	float attr[7];
};

struct Triangle {
	float x[3];
	float y[3];
	// Larger is nearer; affine in screen space.
	float key[3];
	float inv_w[3];
	float attr[3][7];
	int32_t min_x, max_x, min_y, max_y;
	uint32_t shading;
	float sort_depth;
};

Rgb to_rgb(const Color &p_color, float p_scale = 1.0f) {
	return Rgb{ p_color.r * p_scale, p_color.g * p_scale, p_color.b * p_scale };
}

float clamp01(float p_v) {
	return p_v < 0.0f ? 0.0f : (p_v > 1.0f ? 1.0f : p_v);
}

class SceneReader {
public:
	Frame frame;
	std::vector<Shading> shadings;
	std::vector<Item> items;
	std::vector<std::unique_ptr<SurfaceData>> surfaces;

	void read(Viewport *p_viewport, const Vector2i &p_size);

private:
	std::map<std::pair<const Mesh *, int32_t>, const SurfaceData *> _surface_cache;
	std::map<const Material *, uint32_t> _shading_cache;
	std::map<const Texture2D *, std::unique_ptr<TextureData>> _textures;
	std::vector<Light3D *> _lights;
	Ref<Environment> _environment;
	std::vector<std::pair<Node *, Transform3D>> _geometry;
	Transform3D _view;

	void _collect(Node *p_node, bool p_parent_hidden);
	const SurfaceData *_surface(const Ref<Mesh> &p_mesh, int32_t p_index);
	uint32_t _shading(const Ref<Material> &p_material);
	const TextureData *_texture(const Ref<Texture2D> &p_texture);
	void _add_item(const SurfaceData *p_surface, uint32_t p_shading, const Transform3D &p_world, const Color &p_color, float p_opacity);
	void _read_environment();
};

void SceneReader::_collect(Node *p_node, bool p_parent_hidden) {
	for (int32_t i = 0; i < p_node->get_child_count(true); i++) {
		Node *child = p_node->get_child(i, true);
		// Another viewport is another world.
		if (Object::cast_to<Viewport>(child)) {
			continue;
		}
		Node3D *spatial = Object::cast_to<Node3D>(child);
		bool hidden = false;
		if (spatial) {
			// Visibility passes down through 3D parents only, as is_visible_in_tree() has it.
			hidden = !spatial->is_visible() || (Object::cast_to<Node3D>(p_node) && p_parent_hidden);
			if (!hidden) {
				if (Object::cast_to<MeshInstance3D>(child) || Object::cast_to<MultiMeshInstance3D>(child)) {
					_geometry.emplace_back(child, spatial->get_global_transform());
				} else if (Object::cast_to<DirectionalLight3D>(child) || Object::cast_to<OmniLight3D>(child)) {
					_lights.push_back(Object::cast_to<Light3D>(child));
				}
			}
		} else if (_environment.is_null()) {
			WorldEnvironment *world = Object::cast_to<WorldEnvironment>(child);
			if (world && world->get_environment().is_valid()) {
				_environment = world->get_environment();
			}
		}
		_collect(child, hidden);
	}
}

const SurfaceData *SceneReader::_surface(const Ref<Mesh> &p_mesh, int32_t p_index) {
	const auto key = std::make_pair(p_mesh.ptr(), p_index);
	auto found = _surface_cache.find(key);
	if (found != _surface_cache.end()) {
		return found->second;
	}
	const SurfaceData *result = nullptr;
	const uint32_t primitive = p_mesh->_surface_get_primitive_type(p_index);
	const Array arrays = p_mesh->surface_get_arrays(p_index);
	if ((primitive == Mesh::PRIMITIVE_TRIANGLES || primitive == Mesh::PRIMITIVE_TRIANGLE_STRIP) && arrays.size() == Mesh::ARRAY_MAX && arrays[Mesh::ARRAY_VERTEX].get_type() == Variant::PACKED_VECTOR3_ARRAY) {
		std::unique_ptr<SurfaceData> data = std::make_unique<SurfaceData>();
		const PackedVector3Array points = arrays[Mesh::ARRAY_VERTEX];
		const int64_t count = points.size();
		data->positions.assign(points.ptr(), points.ptr() + count);
		if (arrays[Mesh::ARRAY_NORMAL].get_type() == Variant::PACKED_VECTOR3_ARRAY) {
			const PackedVector3Array normals = arrays[Mesh::ARRAY_NORMAL];
			if (normals.size() == count) {
				data->normals.assign(normals.ptr(), normals.ptr() + count);
			}
		}
		if (arrays[Mesh::ARRAY_COLOR].get_type() == Variant::PACKED_COLOR_ARRAY) {
			const PackedColorArray colors = arrays[Mesh::ARRAY_COLOR];
			if (colors.size() == count) {
				data->colors.assign(colors.ptr(), colors.ptr() + count);
			}
		}
		if (arrays[Mesh::ARRAY_TEX_UV].get_type() == Variant::PACKED_VECTOR2_ARRAY) {
			const PackedVector2Array uvs = arrays[Mesh::ARRAY_TEX_UV];
			if (uvs.size() == count) {
				data->uvs.assign(uvs.ptr(), uvs.ptr() + count);
			}
		}
		std::vector<int32_t> order;
		if (arrays[Mesh::ARRAY_INDEX].get_type() == Variant::PACKED_INT32_ARRAY) {
			const PackedInt32Array indices = arrays[Mesh::ARRAY_INDEX];
			order.assign(indices.ptr(), indices.ptr() + indices.size());
		} else {
			order.resize(size_t(count));
			for (int64_t i = 0; i < count; i++) {
				order[size_t(i)] = int32_t(i);
			}
		}
		auto add = [&](int32_t p_a, int32_t p_b, int32_t p_c) {
			if (p_a < 0 || p_b < 0 || p_c < 0 || p_a >= count || p_b >= count || p_c >= count) {
				return;
			}
			data->triangles.push_back(p_a);
			data->triangles.push_back(p_b);
			data->triangles.push_back(p_c);
		};
		if (primitive == Mesh::PRIMITIVE_TRIANGLES) {
			for (size_t i = 0; i + 2 < order.size(); i += 3) {
				add(order[i], order[i + 1], order[i + 2]);
			}
		} else {
			// Every other triangle of a strip is wound the other way round.
			for (size_t i = 0; i + 2 < order.size(); i++) {
				if (i % 2 == 0) {
					add(order[i], order[i + 1], order[i + 2]);
				} else {
					add(order[i + 1], order[i], order[i + 2]);
				}
			}
		}
		if (!data->triangles.empty()) {
			data->box_min = data->box_max = data->positions[0];
			for (const Vector3 &p : data->positions) {
				data->box_min = Vector3(std::min(data->box_min.x, p.x), std::min(data->box_min.y, p.y), std::min(data->box_min.z, p.z));
				data->box_max = Vector3(std::max(data->box_max.x, p.x), std::max(data->box_max.y, p.y), std::max(data->box_max.z, p.z));
			}
			result = data.get();
			surfaces.push_back(std::move(data));
		}
	}
	_surface_cache[key] = result;
	return result;
}

const TextureData *SceneReader::_texture(const Ref<Texture2D> &p_texture) {
	if (p_texture.is_null()) {
		return nullptr;
	}
	auto found = _textures.find(p_texture.ptr());
	if (found != _textures.end()) {
		return found->second.get();
	}
	std::unique_ptr<TextureData> data;
	Ref<Image> image = p_texture->get_image();
	if (image.is_valid() && !image->is_empty() && !image->is_compressed()) {
		Ref<Image> copy = Image::create_from_data(image->get_width(), image->get_height(), image->has_mipmaps(), image->get_format(), image->get_data());
		copy->clear_mipmaps();
		copy->convert(Image::FORMAT_RGBA8);
		const PackedByteArray bytes = copy->get_data();
		if (bytes.size() == int64_t(copy->get_width()) * copy->get_height() * 4) {
			data = std::make_unique<TextureData>();
			data->width = copy->get_width();
			data->height = copy->get_height();
			data->rgba.assign(bytes.ptr(), bytes.ptr() + bytes.size());
		}
	}
	const TextureData *result = data.get();
	_textures[p_texture.ptr()] = std::move(data);
	return result;
}

uint32_t SceneReader::_shading(const Ref<Material> &p_material) {
	auto found = _shading_cache.find(p_material.ptr());
	if (found != _shading_cache.end()) {
		return found->second;
	}
	Shading shading;
	if (BaseMaterial3D *standard = Object::cast_to<BaseMaterial3D>(p_material.ptr())) {
		shading.albedo = standard->get_albedo();
		shading.use_vertex_color = standard->get_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR);
		shading.unshaded = standard->get_shading_mode() == BaseMaterial3D::SHADING_MODE_UNSHADED;
		shading.ambient = !standard->get_flag(BaseMaterial3D::FLAG_DISABLE_AMBIENT_LIGHT);
		shading.fog = !standard->get_flag(BaseMaterial3D::FLAG_DISABLE_FOG);
		shading.depth_test = !standard->get_flag(BaseMaterial3D::FLAG_DISABLE_DEPTH_TEST);
		shading.repeat = standard->get_flag(BaseMaterial3D::FLAG_USE_TEXTURE_REPEAT);
		shading.cull = standard->get_cull_mode();
		shading.blend = standard->get_blend_mode();
		switch (standard->get_transparency()) {
			case BaseMaterial3D::TRANSPARENCY_ALPHA:
			case BaseMaterial3D::TRANSPARENCY_ALPHA_DEPTH_PRE_PASS:
				shading.pass = PASS_BLEND;
				break;
			case BaseMaterial3D::TRANSPARENCY_ALPHA_SCISSOR:
				shading.pass = PASS_SCISSOR;
				shading.scissor = standard->get_alpha_scissor_threshold();
				break;
			case BaseMaterial3D::TRANSPARENCY_ALPHA_HASH:
				shading.pass = PASS_SCISSOR;
				break;
			default:
				break;
		}
		if (shading.blend != BaseMaterial3D::BLEND_MODE_MIX) {
			shading.pass = PASS_BLEND;
		}
		if (standard->get_feature(BaseMaterial3D::FEATURE_EMISSION)) {
			shading.emission = to_rgb(standard->get_emission(), standard->get_emission_energy_multiplier());
		}
		shading.texture = _texture(standard->get_texture(BaseMaterial3D::TEXTURE_ALBEDO));
		const Vector3 scale = standard->get_uv1_scale();
		const Vector3 offset = standard->get_uv1_offset();
		shading.uv_scale[0] = scale.x;
		shading.uv_scale[1] = scale.y;
		shading.uv_offset[0] = offset.x;
		shading.uv_offset[1] = offset.y;
	} else if (ShaderMaterial *shader = Object::cast_to<ShaderMaterial>(p_material.ptr())) {
		RoutineSetup setup;
		shading.routine = make_shader_routine(shader, setup);
		if (shading.routine) {
			shading.pass = setup.pass == RoutineSetup::PASS_BLEND ? PASS_BLEND : (setup.pass == RoutineSetup::PASS_SCISSOR ? PASS_SCISSOR : PASS_OPAQUE);
			shading.scissor = setup.scissor;
			if (setup.cull_disabled) {
				shading.cull = BaseMaterial3D::CULL_DISABLED;
			}
			shading.texture = _texture(setup.texture);
			shading.emission = to_rgb(setup.emission);
		} else {
			// Other shaders multiply an "albedo" uniform by COLOR.
			const Variant albedo = shader->get_shader_parameter("albedo");
			if (albedo.get_type() == Variant::COLOR) {
				shading.albedo = albedo;
			}
		}
		shading.use_vertex_color = true;
	}
	const uint32_t index = uint32_t(shadings.size());
	shadings.push_back(shading);
	_shading_cache[p_material.ptr()] = index;
	return index;
}

void SceneReader::_add_item(const SurfaceData *p_surface, uint32_t p_shading, const Transform3D &p_world, const Color &p_color, float p_opacity) {
	if (!p_surface) {
		return;
	}
	Item item;
	item.surface = p_surface;
	item.shading = p_shading;
	item.model_view = _view * p_world;
	item.normal_basis = item.model_view.basis.inverse().transposed();
	item.color = p_color;
	item.opacity = p_opacity;
	items.push_back(item);
}

void SceneReader::_read_environment() {
	const Color clear = ProjectSettings::get_singleton() ? Color(ProjectSettings::get_singleton()->get_setting("rendering/environment/defaults/default_clear_color", Color(0.3f, 0.3f, 0.3f, 1.0f))) : Color(0.3f, 0.3f, 0.3f, 1.0f);
	frame.background_color = to_rgb(clear);
	frame.ambient = to_rgb(clear);
	if (_environment.is_null()) {
		return;
	}
	const Environment *env = _environment.ptr();
	ProceduralSkyMaterial *sky = nullptr;
	if (env->get_sky().is_valid()) {
		sky = Object::cast_to<ProceduralSkyMaterial>(env->get_sky()->get_material().ptr());
	}
	Rgb sky_average = frame.background_color;
	switch (env->get_background()) {
		case Environment::BG_COLOR:
			frame.background_color = to_rgb(env->get_bg_color(), env->get_bg_energy_multiplier());
			sky_average = frame.background_color;
			break;
		case Environment::BG_SKY:
			if (sky) {
				frame.background = Frame::BACKGROUND_SKY;
				const float energy = sky->get_sky_energy_multiplier();
				frame.sky_top = to_rgb(sky->get_sky_top_color(), energy);
				frame.sky_horizon = to_rgb(sky->get_sky_horizon_color(), energy);
				frame.ground_bottom = to_rgb(sky->get_ground_bottom_color(), sky->get_ground_energy_multiplier());
				frame.ground_horizon = to_rgb(sky->get_ground_horizon_color(), sky->get_ground_energy_multiplier());
				frame.sky_curve = std::max(sky->get_sky_curve(), 0.0001f);
				frame.ground_curve = std::max(sky->get_ground_curve(), 0.0001f);
				sky_average = Rgb{ (frame.sky_top.r + frame.sky_horizon.r) * 0.5f, (frame.sky_top.g + frame.sky_horizon.g) * 0.5f, (frame.sky_top.b + frame.sky_horizon.b) * 0.5f };
			}
			break;
		default:
			break;
	}
	const float energy = env->get_ambient_light_energy();
	const Color own = env->get_ambient_light_color();
	switch (env->get_ambient_source()) {
		case Environment::AMBIENT_SOURCE_DISABLED:
			frame.ambient = Rgb();
			break;
		case Environment::AMBIENT_SOURCE_COLOR:
			frame.ambient = to_rgb(own, energy);
			break;
		default: {
			// From the sky or the background: the sky's share blends the ambient colour with it.
			const float share = clamp01(env->get_ambient_light_sky_contribution());
			frame.ambient = Rgb{ (own.r + (sky_average.r - own.r) * share) * energy, (own.g + (sky_average.g - own.g) * share) * energy, (own.b + (sky_average.b - own.b) * share) * energy };
		} break;
	}
	if (env->is_fog_enabled()) {
		frame.fog = true;
		frame.fog_density = env->get_fog_density();
		frame.fog_color = to_rgb(env->get_fog_light_color(), env->get_fog_light_energy());
		frame.fog_sky = clamp01(env->get_fog_sky_affect());
	}
}

void SceneReader::read(Viewport *p_viewport, const Vector2i &p_size) {
	frame.width = p_size.x;
	frame.height = p_size.y;
	_collect(p_viewport, false);

	Camera3D *camera = p_viewport->get_camera_3d();
	if (camera && camera->is_inside_tree()) {
		if (camera->get_environment().is_valid()) {
			_environment = camera->get_environment();
		}
		const Transform3D global = camera->get_global_transform().orthonormalized();
		_view = global.affine_inverse();
		frame.camera_basis = global.basis;
		frame.camera_transform = global;
		frame.have_camera = true;
		frame.near = std::max(camera->get_near(), 0.0001f);
		frame.far = std::max(camera->get_far(), frame.near * 1.001f);
		frame.h_offset = camera->get_h_offset();
		frame.v_offset = camera->get_v_offset();
		const float aspect = float(frame.width) / float(frame.height);
		const bool keep_height = camera->get_keep_aspect_mode() == Camera3D::KEEP_HEIGHT;
		if (camera->get_projection() == Camera3D::PROJECTION_ORTHOGONAL) {
			frame.orthogonal = true;
			const float half = std::max(camera->get_size(), 0.0001f) * 0.5f;
			frame.fy = keep_height ? 1.0f / half : aspect / half;
			frame.fx = keep_height ? 1.0f / (half * aspect) : 1.0f / half;
		} else {
			const float fov = std::clamp(camera->get_fov(), 1.0f, 179.0f);
			const float f = 1.0f / std::tan(fov * PI_F / 360.0f);
			frame.fy = keep_height ? f : f * aspect;
			frame.fx = keep_height ? f / aspect : f;
		}
	} else {
		// Without a camera only the background is drawn, seen as from the origin looking along -Z.
		frame.fy = 1.0f / std::tan(75.0f * PI_F / 360.0f);
		frame.fx = frame.fy * float(frame.height) / float(frame.width);
	}
	_read_environment();

	for (Light3D *light : _lights) {
		Rgb color = to_rgb(light->get_color(), light->get_param(Light3D::PARAM_ENERGY) * (light->is_negative() ? -1.0f : 1.0f));
		if (DirectionalLight3D *sun = Object::cast_to<DirectionalLight3D>(light)) {
			if (sun->get_sky_mode() != DirectionalLight3D::SKY_MODE_SKY_ONLY) {
				const Vector3 towards = sun->get_global_transform().basis.get_column(2).normalized();
				frame.suns.push_back(SunLight{ _view.basis.xform(towards).normalized(), color });
			}
		} else if (light->get_param(Light3D::PARAM_RANGE) > 0.0f) {
			PointLight point;
			point.view_position = _view.xform(light->get_global_transform().origin);
			point.color = color;
			point.range = light->get_param(Light3D::PARAM_RANGE);
			point.decay = light->get_param(Light3D::PARAM_ATTENUATION);
			frame.points.push_back(point);
		}
	}
	if (!frame.have_camera) {
		return;
	}

	for (const auto &entry : _geometry) {
		GeometryInstance3D *geometry = Object::cast_to<GeometryInstance3D>(entry.first);
		const float opacity = 1.0f - clamp01(geometry->get_transparency());
		if (MeshInstance3D *instance = Object::cast_to<MeshInstance3D>(entry.first)) {
			Ref<Mesh> mesh = instance->get_mesh();
			if (mesh.is_null()) {
				continue;
			}
			for (int32_t s = 0; s < mesh->get_surface_count(); s++) {
				const SurfaceData *surface = _surface(mesh, s);
				if (surface) {
					_add_item(surface, _shading(instance->get_active_material(s)), entry.second, Color(1, 1, 1, 1), opacity);
				}
			}
		} else if (MultiMeshInstance3D *multi = Object::cast_to<MultiMeshInstance3D>(entry.first)) {
			Ref<MultiMesh> multimesh = multi->get_multimesh();
			if (multimesh.is_null() || multimesh->get_mesh().is_null()) {
				continue;
			}
			Ref<Mesh> mesh = multimesh->get_mesh();
			int32_t count = multimesh->get_instance_count();
			if (multimesh->get_visible_instance_count() >= 0) {
				count = std::min(count, multimesh->get_visible_instance_count());
			}
			for (int32_t s = 0; s < mesh->get_surface_count(); s++) {
				const SurfaceData *surface = _surface(mesh, s);
				if (!surface) {
					continue;
				}
				const Ref<Material> material = multi->get_material_override().is_valid() ? multi->get_material_override() : mesh->surface_get_material(s);
				const uint32_t shading = _shading(material);
				for (int32_t i = 0; i < count; i++) {
					_add_item(surface, shading, entry.second * multimesh->_standin_transform(i), multimesh->_standin_color(i), opacity);
				}
			}
		}
	}
}

// --- Geometry

class TriangleBuilder {
public:
	TriangleBuilder(const Frame &p_frame, const std::vector<Shading> &p_shadings)
			: _frame(p_frame), _shadings(p_shadings) {}

	void build(const Item &p_item, std::vector<Triangle> &r_solid, std::vector<Triangle> &r_blended);

private:
	const Frame &_frame;
	const std::vector<Shading> &_shadings;
	std::vector<ViewVertex> _vertices;

	bool _outside(const Item &p_item) const;
	void _shade(const ViewVertex &p_vertex, const Vector3 &p_normal, const Shading &p_shading, const Item &p_item, ClipVertex &r_out) const;
	void _emit(const ClipVertex *p_polygon, int p_count, const Item &p_item, float p_sort_depth, std::vector<Triangle> &r_out) const;
};

// True when the surface's box lies wholly outside one plane of the view volume.
bool TriangleBuilder::_outside(const Item &p_item) const {
	const SurfaceData &s = *p_item.surface;
	int outside[6] = { 0, 0, 0, 0, 0, 0 };
	for (int i = 0; i < 8; i++) {
		const Vector3 corner((i & 1) ? s.box_max.x : s.box_min.x, (i & 2) ? s.box_max.y : s.box_min.y, (i & 4) ? s.box_max.z : s.box_min.z);
		const Vector3 v = p_item.model_view.xform(corner);
		const float d = -v.z;
		const float w = _frame.orthogonal ? 1.0f : d;
		const float x = (v.x - _frame.h_offset) * _frame.fx;
		const float y = (v.y - _frame.v_offset) * _frame.fy;
		outside[0] += x < -w;
		outside[1] += x > w;
		outside[2] += y < -w;
		outside[3] += y > w;
		outside[4] += d < _frame.near;
		outside[5] += d > _frame.far;
	}
	for (int i = 0; i < 6; i++) {
		if (outside[i] == 8) {
			return true;
		}
	}
	return false;
}

void TriangleBuilder::_shade(const ViewVertex &p_vertex, const Vector3 &p_normal, const Shading &p_shading, const Item &p_item, ClipVertex &r_out) const {
	Color albedo = p_shading.albedo;
	if (p_shading.routine) {
		RoutineVertex input;
		input.local_position = p_vertex.local;
		input.world_position = _frame.camera_transform.xform(p_vertex.position);
		input.world_normal = _frame.camera_basis.xform(p_normal);
		input.color = p_vertex.color * p_item.color;
		input.uv = p_vertex.uv;
		albedo = p_shading.routine->albedo(input);
	} else if (p_shading.use_vertex_color) {
		albedo = albedo * p_vertex.color * p_item.color;
	}
	Rgb light{ 1.0f, 1.0f, 1.0f };
	if (!p_shading.unshaded) {
		light = p_shading.ambient ? _frame.ambient : Rgb();
		for (const SunLight &sun : _frame.suns) {
			const float lambert = std::max(0.0f, p_normal.dot(sun.view_dir));
			light.r += sun.color.r * lambert;
			light.g += sun.color.g * lambert;
			light.b += sun.color.b * lambert;
		}
		for (const PointLight &point : _frame.points) {
			const Vector3 to_light = point.view_position - p_vertex.position;
			const float distance_squared = to_light.length_squared();
			if (!(distance_squared < point.range * point.range)) {
				continue;
			}
			// The engine's omni falloff: a smooth window to zero at the range times distance^-attenuation.
			const float distance = std::sqrt(distance_squared);
			float window = distance_squared / (point.range * point.range);
			window = std::max(1.0f - window * window, 0.0f);
			const float falloff = window * window * std::pow(std::max(distance, 0.0001f), -point.decay);
			const float lambert = distance > 0.0f ? std::max(0.0f, p_normal.dot(to_light) / distance) : 1.0f;
			light.r += point.color.r * lambert * falloff;
			light.g += point.color.g * lambert * falloff;
			light.b += point.color.b * lambert * falloff;
		}
	}
	const Vector3 &v = p_vertex.position;
	r_out.d = -v.z;
	r_out.w = _frame.orthogonal ? 1.0f : r_out.d;
	r_out.x = (v.x - _frame.h_offset) * _frame.fx;
	r_out.y = (v.y - _frame.v_offset) * _frame.fy;
	r_out.attr[0] = albedo.r * light.r;
	r_out.attr[1] = albedo.g * light.g;
	r_out.attr[2] = albedo.b * light.b;
	r_out.attr[3] = p_shading.pass == PASS_OPAQUE ? 1.0f : albedo.a * p_item.opacity;
	r_out.attr[4] = p_vertex.uv.x * p_shading.uv_scale[0] + p_shading.uv_offset[0];
	r_out.attr[5] = p_vertex.uv.y * p_shading.uv_scale[1] + p_shading.uv_offset[1];
	r_out.attr[6] = (_frame.fog && p_shading.fog) ? 1.0f - std::exp(-v.length() * _frame.fog_density) : 0.0f;
}

ClipVertex clip_lerp(const ClipVertex &p_a, const ClipVertex &p_b, float p_t) {
	ClipVertex r;
	r.x = p_a.x + (p_b.x - p_a.x) * p_t;
	r.y = p_a.y + (p_b.y - p_a.y) * p_t;
	r.w = p_a.w + (p_b.w - p_a.w) * p_t;
	r.d = p_a.d + (p_b.d - p_a.d) * p_t;
	for (int i = 0; i < 7; i++) {
		r.attr[i] = p_a.attr[i] + (p_b.attr[i] - p_a.attr[i]) * p_t;
	}
	return r;
}

// Keeps the part of the polygon where p_sign * (d - p_plane) >= 0.
int clip_polygon(const ClipVertex *p_in, int p_count, float p_plane, float p_sign, ClipVertex *r_out) {
	int count = 0;
	for (int i = 0; i < p_count; i++) {
		const ClipVertex &a = p_in[i];
		const ClipVertex &b = p_in[(i + 1) % p_count];
		const float da = p_sign * (a.d - p_plane);
		const float db = p_sign * (b.d - p_plane);
		if (da >= 0.0f) {
			r_out[count++] = a;
		}
		if ((da >= 0.0f) != (db >= 0.0f)) {
			r_out[count++] = clip_lerp(a, b, da / (da - db));
		}
	}
	return count;
}

void TriangleBuilder::_emit(const ClipVertex *p_polygon, int p_count, const Item &p_item, float p_sort_depth, std::vector<Triangle> &r_out) const {
	const Shading &shading = _shadings[p_item.shading];
	const float half_w = float(_frame.width) * 0.5f;
	const float half_h = float(_frame.height) * 0.5f;
	float sx[8];
	float sy[8];
	float key[8];
	float inv_w[8];
	for (int i = 0; i < p_count; i++) {
		const ClipVertex &v = p_polygon[i];
		inv_w[i] = 1.0f / v.w;
		sx[i] = (v.x * inv_w[i] + 1.0f) * half_w;
		sy[i] = (1.0f - v.y * inv_w[i]) * half_h;
		key[i] = _frame.orthogonal ? 1.0f - (v.d - _frame.near) / (_frame.far - _frame.near) : inv_w[i];
	}
	for (int t = 1; t + 1 < p_count; t++) {
		int idx[3] = { 0, t, t + 1 };
		const double area = (double(sx[idx[1]]) - sx[idx[0]]) * (double(sy[idx[2]]) - sy[idx[0]]) - (double(sy[idx[1]]) - sy[idx[0]]) * (double(sx[idx[2]]) - sx[idx[0]]);
		if (!(std::fabs(area) > 0.0)) {
			continue;
		}
		// Clockwise on screen (positive area with y down) is the front.
		const bool front = area > 0.0;
		if ((shading.cull == BaseMaterial3D::CULL_BACK && !front) || (shading.cull == BaseMaterial3D::CULL_FRONT && front)) {
			continue;
		}
		if (!front) {
			std::swap(idx[1], idx[2]);
		}
		float min_xf = sx[idx[0]];
		float max_xf = min_xf;
		float min_yf = sy[idx[0]];
		float max_yf = min_yf;
		for (int k = 1; k < 3; k++) {
			min_xf = std::min(min_xf, sx[idx[k]]);
			max_xf = std::max(max_xf, sx[idx[k]]);
			min_yf = std::min(min_yf, sy[idx[k]]);
			max_yf = std::max(max_yf, sy[idx[k]]);
		}
		// Pixel centres (x + 0.5) inside the box, clamped to the screen.
		const float lo_x = std::max(std::ceil(min_xf - 0.5f), 0.0f);
		const float hi_x = std::min(std::floor(max_xf - 0.5f), float(_frame.width - 1));
		const float lo_y = std::max(std::ceil(min_yf - 0.5f), 0.0f);
		const float hi_y = std::min(std::floor(max_yf - 0.5f), float(_frame.height - 1));
		if (!(lo_x <= hi_x) || !(lo_y <= hi_y)) {
			continue;
		}
		Triangle tri;
		for (int k = 0; k < 3; k++) {
			const int i = idx[k];
			tri.x[k] = sx[i];
			tri.y[k] = sy[i];
			tri.key[k] = key[i];
			tri.inv_w[k] = inv_w[i];
			std::memcpy(tri.attr[k], p_polygon[i].attr, sizeof(tri.attr[k]));
		}
		tri.min_x = int32_t(lo_x);
		tri.max_x = int32_t(hi_x);
		tri.min_y = int32_t(lo_y);
		tri.max_y = int32_t(hi_y);
		tri.shading = p_item.shading;
		tri.sort_depth = p_sort_depth;
		r_out.push_back(tri);
	}
}

void TriangleBuilder::build(const Item &p_item, std::vector<Triangle> &r_solid, std::vector<Triangle> &r_blended) {
	if (_outside(p_item)) {
		return;
	}
	const SurfaceData &s = *p_item.surface;
	const Shading &shading = _shadings[p_item.shading];
	const size_t count = s.positions.size();
	_vertices.resize(count);
	const bool has_normals = !s.normals.empty();
	for (size_t i = 0; i < count; i++) {
		ViewVertex &v = _vertices[i];
		v.local = s.positions[i];
		v.position = p_item.model_view.xform(s.positions[i]);
		v.normal = has_normals ? p_item.normal_basis.xform(s.normals[i]).normalized() : Vector3();
		v.color = s.colors.empty() ? Color(1, 1, 1, 1) : s.colors[i];
		v.uv = s.uvs.empty() ? Vector2() : s.uvs[i];
	}
	std::vector<Triangle> &out = shading.pass == PASS_BLEND || p_item.opacity < 1.0f ? r_blended : r_solid;
	const bool double_sided = shading.cull == BaseMaterial3D::CULL_DISABLED;
	for (size_t t = 0; t + 2 < s.triangles.size(); t += 3) {
		const ViewVertex *corner[3] = { &_vertices[size_t(s.triangles[t])], &_vertices[size_t(s.triangles[t + 1])], &_vertices[size_t(s.triangles[t + 2])] };
		// Lighting needs the side that faces the camera when both sides are drawn.
		const Vector3 face = (corner[2]->position - corner[0]->position).cross(corner[1]->position - corner[0]->position);
		float side = 1.0f;
		if (double_sided) {
			const Vector3 to_eye = _frame.orthogonal ? Vector3(0, 0, 1) : -corner[0]->position;
			side = face.dot(to_eye) < 0.0f ? -1.0f : 1.0f;
		}
		const Vector3 face_normal = face.normalized();
		ClipVertex polygon[3];
		for (int k = 0; k < 3; k++) {
			const Vector3 normal = (has_normals ? corner[k]->normal : face_normal) * side;
			_shade(*corner[k], normal, shading, p_item, polygon[k]);
		}
		const float sort_depth = (polygon[0].d + polygon[1].d + polygon[2].d) * (1.0f / 3.0f);
		const bool inside = polygon[0].d >= _frame.near && polygon[1].d >= _frame.near && polygon[2].d >= _frame.near && polygon[0].d <= _frame.far && polygon[1].d <= _frame.far && polygon[2].d <= _frame.far;
		if (inside) {
			_emit(polygon, 3, p_item, sort_depth, out);
			continue;
		}
		ClipVertex near_clipped[4];
		const int n = clip_polygon(polygon, 3, _frame.near, 1.0f, near_clipped);
		if (n < 3) {
			continue;
		}
		ClipVertex far_clipped[5];
		const int m = clip_polygon(near_clipped, n, _frame.far, -1.0f, far_clipped);
		if (m >= 3) {
			_emit(far_clipped, m, p_item, sort_depth, out);
		}
	}
}

// --- Pixels

struct Target {
	int width = 0;
	int height = 0;
	std::vector<float> color;
	std::vector<float> depth;
};

void sample_texture(const TextureData &p_texture, bool p_repeat, float p_u, float p_v, float r_rgba[4]) {
	const float x = p_u * float(p_texture.width) - 0.5f;
	const float y = p_v * float(p_texture.height) - 0.5f;
	const float fx = std::floor(x);
	const float fy = std::floor(y);
	const float tx = x - fx;
	const float ty = y - fy;
	auto wrap = [&](int64_t p_i, int p_size) {
		if (p_repeat) {
			const int64_t m = p_i % p_size;
			return int(m < 0 ? m + p_size : m);
		}
		return int(std::clamp<int64_t>(p_i, 0, p_size - 1));
	};
	const int64_t ix = std::isfinite(fx) ? int64_t(std::clamp(fx, -1.0e9f, 1.0e9f)) : 0;
	const int64_t iy = std::isfinite(fy) ? int64_t(std::clamp(fy, -1.0e9f, 1.0e9f)) : 0;
	const int x0 = wrap(ix, p_texture.width);
	const int x1 = wrap(ix + 1, p_texture.width);
	const int y0 = wrap(iy, p_texture.height);
	const int y1 = wrap(iy + 1, p_texture.height);
	const uint8_t *p00 = &p_texture.rgba[(size_t(y0) * p_texture.width + x0) * 4];
	const uint8_t *p10 = &p_texture.rgba[(size_t(y0) * p_texture.width + x1) * 4];
	const uint8_t *p01 = &p_texture.rgba[(size_t(y1) * p_texture.width + x0) * 4];
	const uint8_t *p11 = &p_texture.rgba[(size_t(y1) * p_texture.width + x1) * 4];
	for (int c = 0; c < 4; c++) {
		const float top = float(p00[c]) + (float(p10[c]) - float(p00[c])) * tx;
		const float bottom = float(p01[c]) + (float(p11[c]) - float(p01[c])) * tx;
		r_rgba[c] = (top + (bottom - top) * ty) * (1.0f / 255.0f);
	}
}

class Rasterizer {
public:
	Rasterizer(const Frame &p_frame, const std::vector<Shading> &p_shadings, Target &p_target)
			: _frame(p_frame), _shadings(p_shadings), _target(p_target) {}

	void background(int p_y0, int p_y1);
	void draw(const Triangle &p_tri, int p_y0, int p_y1, bool p_blend);

private:
	const Frame &_frame;
	const std::vector<Shading> &_shadings;
	Target &_target;
};

void Rasterizer::background(int p_y0, int p_y1) {
	for (int y = p_y0; y < p_y1; y++) {
		float *row = &_target.color[size_t(y) * _target.width * 3];
		for (int x = 0; x < _target.width; x++) {
			Rgb c = _frame.background_color;
			if (_frame.background == Frame::BACKGROUND_SKY) {
				const float ndc_x = (float(x) + 0.5f) / float(_target.width) * 2.0f - 1.0f;
				const float ndc_y = 1.0f - (float(y) + 0.5f) / float(_target.height) * 2.0f;
				Vector3 dir = _frame.orthogonal ? Vector3(0, 0, -1) : Vector3(ndc_x / _frame.fx, ndc_y / _frame.fy, -1.0f);
				dir = _frame.camera_basis.xform(dir).normalized();
				const float v_angle = std::acos(std::clamp(dir.y, -1.0f, 1.0f));
				if (dir.y >= 0.0f) {
					const float e = 1.0f - v_angle / (PI_F * 0.5f);
					const float t = clamp01(1.0f - std::pow(1.0f - e, 1.0f / _frame.sky_curve));
					c = Rgb{ _frame.sky_horizon.r + (_frame.sky_top.r - _frame.sky_horizon.r) * t, _frame.sky_horizon.g + (_frame.sky_top.g - _frame.sky_horizon.g) * t, _frame.sky_horizon.b + (_frame.sky_top.b - _frame.sky_horizon.b) * t };
				} else {
					const float e = (v_angle - PI_F * 0.5f) / (PI_F * 0.5f);
					const float t = clamp01(1.0f - std::pow(1.0f - e, 1.0f / _frame.ground_curve));
					c = Rgb{ _frame.ground_horizon.r + (_frame.ground_bottom.r - _frame.ground_horizon.r) * t, _frame.ground_horizon.g + (_frame.ground_bottom.g - _frame.ground_horizon.g) * t, _frame.ground_horizon.b + (_frame.ground_bottom.b - _frame.ground_horizon.b) * t };
				}
			}
			if (_frame.fog) {
				c.r += (_frame.fog_color.r - c.r) * _frame.fog_sky;
				c.g += (_frame.fog_color.g - c.g) * _frame.fog_sky;
				c.b += (_frame.fog_color.b - c.b) * _frame.fog_sky;
			}
			row[x * 3] = c.r;
			row[x * 3 + 1] = c.g;
			row[x * 3 + 2] = c.b;
		}
		std::fill(_target.depth.begin() + ptrdiff_t(y) * _target.width, _target.depth.begin() + ptrdiff_t(y + 1) * _target.width, 0.0f);
	}
}

void Rasterizer::draw(const Triangle &p_tri, int p_y0, int p_y1, bool p_blend) {
	const Shading &shading = _shadings[p_tri.shading];
	const int y_begin = std::max(p_tri.min_y, p_y0);
	const int y_end = std::min(p_tri.max_y, p_y1 - 1);
	if (y_begin > y_end) {
		return;
	}
	const double ax = p_tri.x[0], ay = p_tri.y[0];
	const double bx = p_tri.x[1], by = p_tri.y[1];
	const double cx = p_tri.x[2], cy = p_tri.y[2];
	// Edge e is opposite vertex e; its function is positive inside.
	const double ex[3] = { cx - bx, ax - cx, bx - ax };
	const double ey[3] = { cy - by, ay - cy, by - ay };
	const double ox[3] = { bx, cx, ax };
	const double oy[3] = { by, cy, ay };
	bool top_left[3];
	for (int e = 0; e < 3; e++) {
		top_left[e] = ey[e] < 0.0 || (ey[e] == 0.0 && ex[e] > 0.0);
	}
	const double area = ex[2] * (cy - ay) - ey[2] * (cx - ax);
	if (!(area > 0.0)) {
		return;
	}
	const double inv_area = 1.0 / area;
	const bool blend = p_blend;
	const bool scissor = shading.pass == PASS_SCISSOR;
	const int width = _target.width;
	for (int y = y_begin; y <= y_end; y++) {
		const double py = double(y) + 0.5;
		float *depth_row = &_target.depth[size_t(y) * width];
		float *color_row = &_target.color[size_t(y) * width * 3];
		for (int x = p_tri.min_x; x <= p_tri.max_x; x++) {
			const double px = double(x) + 0.5;
			double w[3];
			bool in = true;
			for (int e = 0; e < 3; e++) {
				w[e] = ex[e] * (py - oy[e]) - ey[e] * (px - ox[e]);
				if (!(w[e] > 0.0 || (w[e] == 0.0 && top_left[e]))) {
					in = false;
					break;
				}
			}
			if (!in) {
				continue;
			}
			const float b0 = float(w[0] * inv_area);
			const float b1 = float(w[1] * inv_area);
			const float b2 = float(w[2] * inv_area);
			const float key = b0 * p_tri.key[0] + b1 * p_tri.key[1] + b2 * p_tri.key[2];
			if (shading.depth_test && !(key > depth_row[x])) {
				continue;
			}
			// Perspective-correct weights.
			const float q0 = b0 * p_tri.inv_w[0];
			const float q1 = b1 * p_tri.inv_w[1];
			const float q2 = b2 * p_tri.inv_w[2];
			const float q = 1.0f / (q0 + q1 + q2);
			float a[7];
			for (int i = 0; i < 7; i++) {
				a[i] = (q0 * p_tri.attr[0][i] + q1 * p_tri.attr[1][i] + q2 * p_tri.attr[2][i]) * q;
			}
			if (shading.texture) {
				float texel[4];
				sample_texture(*shading.texture, shading.repeat, a[4], a[5], texel);
				a[0] *= texel[0];
				a[1] *= texel[1];
				a[2] *= texel[2];
				a[3] *= texel[3];
			}
			if (scissor && a[3] < shading.scissor) {
				continue;
			}
			float r = a[0] + shading.emission.r;
			float g = a[1] + shading.emission.g;
			float b = a[2] + shading.emission.b;
			const float fog = a[6];
			if (fog > 0.0f) {
				r += (_frame.fog_color.r - r) * fog;
				g += (_frame.fog_color.g - g) * fog;
				b += (_frame.fog_color.b - b) * fog;
			}
			float *dst = &color_row[x * 3];
			if (blend) {
				const float alpha = clamp01(a[3]);
				switch (shading.blend) {
					case BaseMaterial3D::BLEND_MODE_ADD:
						dst[0] += r * alpha;
						dst[1] += g * alpha;
						dst[2] += b * alpha;
						break;
					case BaseMaterial3D::BLEND_MODE_SUB:
						dst[0] -= r * alpha;
						dst[1] -= g * alpha;
						dst[2] -= b * alpha;
						break;
					case BaseMaterial3D::BLEND_MODE_MUL:
						dst[0] *= r;
						dst[1] *= g;
						dst[2] *= b;
						break;
					case BaseMaterial3D::BLEND_MODE_PREMULT_ALPHA:
						dst[0] = r + dst[0] * (1.0f - alpha);
						dst[1] = g + dst[1] * (1.0f - alpha);
						dst[2] = b + dst[2] * (1.0f - alpha);
						break;
					default:
						dst[0] += (r - dst[0]) * alpha;
						dst[1] += (g - dst[1]) * alpha;
						dst[2] += (b - dst[2]) * alpha;
						break;
				}
				for (int c = 0; c < 3; c++) {
					dst[c] = std::max(dst[c], 0.0f);
				}
			} else {
				dst[0] = r;
				dst[1] = g;
				dst[2] = b;
				depth_row[x] = key;
			}
		}
	}
}

int thread_count() {
	const int wanted = render_threads.load();
	if (wanted > 0) {
		return wanted;
	}
	return std::clamp(int(OS::get_singleton()->get_processor_count()), 1, 64);
}

// Runs p_job(i) for i in [0, p_count) on up to p_threads threads, taking indices in turn.
template <class F>
void parallel_for(int p_count, int p_threads, const F &p_job) {
	std::atomic<int> next{ 0 };
	auto worker = [&]() {
		for (int i = next.fetch_add(1); i < p_count; i = next.fetch_add(1)) {
			p_job(i);
		}
	};
	const int threads = std::min(p_threads, p_count);
	std::vector<std::thread> pool;
	for (int t = 1; t < threads; t++) {
		pool.emplace_back(worker);
	}
	worker();
	for (std::thread &thread : pool) {
		thread.join();
	}
}

uint8_t to_byte(float p_value) {
	const float v = clamp01(p_value) * 255.0f + 0.5f;
	return uint8_t(v >= 255.0f ? 255 : int(v));
}

} // namespace

void set_render_thread_count(int p_count) {
	render_threads.store(std::max(p_count, 0));
}

Ref<Image> render_viewport(Viewport *p_viewport, const Vector2i &p_size) {
	ERR_FAIL_NULL_V(p_viewport, Ref<Image>());
	ERR_FAIL_COND_V(p_size.x <= 0 || p_size.y <= 0 || int64_t(p_size.x) * p_size.y > (int64_t(1) << 26), Ref<Image>());
	SceneReader scene;
	scene.read(p_viewport, p_size);
	const int threads = thread_count();

	// Geometry, in chunks of items with about the same number of triangles.
	const std::vector<Item> &items = scene.items;
	size_t total = 0;
	for (const Item &item : items) {
		total += item.surface->triangles.size() / 3;
	}
	std::vector<size_t> chunk_starts{ 0 };
	const size_t per_chunk = std::max<size_t>(total / size_t(threads * 8) + 1, 256);
	size_t in_chunk = 0;
	for (size_t i = 0; i < items.size(); i++) {
		in_chunk += items[i].surface->triangles.size() / 3;
		if (in_chunk >= per_chunk && i + 1 < items.size()) {
			chunk_starts.push_back(i + 1);
			in_chunk = 0;
		}
	}
	chunk_starts.push_back(items.size());
	const int chunks = int(chunk_starts.size()) - 1;
	const int bands = (p_size.y + BAND_HEIGHT - 1) / BAND_HEIGHT;
	// Each chunk keeps its own triangles and sorts its opaque ones into bands itself; a band then draws
	// chunk after chunk, which is the scene order, without the triangles ever being copied into one list.
	std::vector<std::vector<Triangle>> solid_parts(size_t(std::max(chunks, 0)));
	std::vector<std::vector<Triangle>> blended_parts(size_t(std::max(chunks, 0)));
	std::vector<std::vector<std::vector<uint32_t>>> solid_bins(size_t(std::max(chunks, 0)));
	parallel_for(chunks, threads, [&](int p_chunk) {
		TriangleBuilder builder(scene.frame, scene.shadings);
		std::vector<Triangle> &solid = solid_parts[size_t(p_chunk)];
		std::vector<Triangle> &blended = blended_parts[size_t(p_chunk)];
		for (size_t i = chunk_starts[size_t(p_chunk)]; i < chunk_starts[size_t(p_chunk) + 1]; i++) {
			builder.build(items[i], solid, blended);
		}
		// The lists grew by doubling; what is left over would otherwise stay held for the whole frame.
		solid.shrink_to_fit();
		blended.shrink_to_fit();
		std::vector<std::vector<uint32_t>> &bins = solid_bins[size_t(p_chunk)];
		bins.resize(size_t(bands));
		for (size_t t = 0; t < solid.size(); t++) {
			for (int b = solid[t].min_y / BAND_HEIGHT; b <= solid[t].max_y / BAND_HEIGHT; b++) {
				bins[size_t(b)].push_back(uint32_t(t));
			}
		}
	});
	// Farthest first; ties keep the scene order.
	size_t blended_count = 0;
	for (const std::vector<Triangle> &part : blended_parts) {
		blended_count += part.size();
	}
	std::vector<const Triangle *> blended;
	blended.reserve(blended_count);
	for (const std::vector<Triangle> &part : blended_parts) {
		for (const Triangle &tri : part) {
			blended.push_back(&tri);
		}
	}
	std::stable_sort(blended.begin(), blended.end(), [](const Triangle *p_a, const Triangle *p_b) {
		return p_a->sort_depth > p_b->sort_depth;
	});
	std::vector<std::vector<const Triangle *>> blended_bins(static_cast<size_t>(bands));
	for (const Triangle *tri : blended) {
		for (int b = tri->min_y / BAND_HEIGHT; b <= tri->max_y / BAND_HEIGHT; b++) {
			blended_bins[size_t(b)].push_back(tri);
		}
	}

	Target target;
	target.width = p_size.x;
	target.height = p_size.y;
	target.color.resize(size_t(p_size.x) * p_size.y * 3);
	target.depth.resize(size_t(p_size.x) * p_size.y);
	PackedByteArray pixels;
	pixels.resize(int64_t(p_size.x) * p_size.y * 4);
	uint8_t *out = pixels.ptrw();
	parallel_for(bands, threads, [&](int p_band) {
		Rasterizer raster(scene.frame, scene.shadings, target);
		const int y0 = p_band * BAND_HEIGHT;
		const int y1 = std::min(y0 + BAND_HEIGHT, p_size.y);
		raster.background(y0, y1);
		for (int c = 0; c < chunks; c++) {
			const std::vector<Triangle> &part = solid_parts[size_t(c)];
			for (uint32_t i : solid_bins[size_t(c)][size_t(p_band)]) {
				raster.draw(part[i], y0, y1, false);
			}
		}
		for (const Triangle *tri : blended_bins[size_t(p_band)]) {
			raster.draw(*tri, y0, y1, true);
		}
		for (int y = y0; y < y1; y++) {
			for (int x = 0; x < p_size.x; x++) {
				const float *c = &target.color[(size_t(y) * p_size.x + x) * 3];
				uint8_t *o = out + (size_t(y) * p_size.x + x) * 4;
				o[0] = to_byte(c[0]);
				o[1] = to_byte(c[1]);
				o[2] = to_byte(c[2]);
				o[3] = 255;
			}
		}
	});
	return Image::create_from_data(p_size.x, p_size.y, false, Image::FORMAT_RGBA8, pixels);
}

} // namespace standin
