#include "servers/rendering/renderer.hpp"

#include "core/os/parallel_for.hpp"
#include "servers/rendering/shader_routines.hpp"

#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/light3d.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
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
#include <mutex>
#include <utility>
#include <vector>

// The frame is built in three steps: the scene is read on the calling thread into plain data (surfaces
// sharing the meshes' arrays, shading, batches of instances); the instances are transformed, lit, clipped
// and set up as screen triangles in parallel chunks of equal triangle counts; the screen is filled in bands
// of rows, each band drawing every triangle that touches it in chunk order, a few chunks at a time so that
// only their triangles are held. Every pixel is computed from the triangle alone (no incremental
// stepping), so the bytes do not depend on how the work was split.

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
	enum Facing {
		FACING_NONE,
		// The engine's billboard modes: the view's axes, or the view's turned about the vertical.
		FACING_VIEW,
		FACING_VIEW_Y,
		// A shader's own: towards the camera's position, about the vertical or fully.
		FACING_CAMERA,
		FACING_CAMERA_Y,
	} facing = FACING_NONE;
	bool keep_scale = false;
	// The game's own shader, when the stand-in has a routine for it.
	std::shared_ptr<const ShaderRoutine> routine;
	bool alpha_mask = false;
};

// One mesh surface as triangles, read once per frame however many instances use it. The arrays are the
// mesh's own (shared, not copied); only a strip or a list with bad indices gets a triangle list of its own.
struct SurfaceData {
	PackedVector3Array position_array;
	PackedVector3Array normal_array;
	PackedColorArray color_array;
	PackedVector2Array uv_array;
	PackedInt32Array index_array;
	std::vector<int32_t> own_triangles;

	size_t vertex_count = 0;
	const Vector3 *positions = nullptr;
	// Null when the surface has none.
	const Vector3 *normals = nullptr;
	const Color *colors = nullptr;
	const Vector2 *uvs = nullptr;
	// Three vertex indices per triangle, every one of them valid.
	const int32_t *triangles = nullptr;
	size_t triangle_count = 0;
	Vector3 box_min;
	Vector3 box_max;
};

// Instances of one surface with one shading: a mesh instance, or the instances of a multimesh.
struct Batch {
	const SurfaceData *surface = nullptr;
	uint32_t shading = 0;
	Transform3D world;
	// Null for a mesh instance; the multimesh's transforms are applied after world.
	const MultiMesh *multimesh = nullptr;
	int32_t count = 1;
	float opacity = 1.0f;
};

struct Item {
	const SurfaceData *surface = nullptr;
	uint32_t shading = 0;
	Transform3D model_view;
	// (model_view basis)^-T, for normals.
	Basis normal_basis;
	// Scaled to nothing, as a multimesh hides its spare instances: the engine draws nothing for it and
	// says nothing about it, so its basis is never offered to Basis::inverse.
	bool zero_scale = false;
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

// A colour rect of a canvas layer that covers the whole screen (a tint, a flash), drawn over the 3D
// picture in layer order.
struct ScreenRect {
	Color color;
	// Its canvas shader, when the stand-in has a routine for it; the colour is then the modulate alone.
	std::shared_ptr<const CanvasRoutine> routine;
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

	std::vector<ScreenRect> screen_rects;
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
};

// A frame's triangles live in blocks of one size that pass from chunk to chunk as chunks are drawn, so
// the frame holds only the triangles in flight, whichever thread built them, and no room is left over
// by lists grown by doubling (which, spread over the builders' threads, took as much again).
const size_t BLOCK_TRIANGLES = 256;

class TriangleBlocks {
public:
	Triangle *take() {
		std::lock_guard<std::mutex> lock(_mutex);
		if (_free.empty()) {
			// Left uninitialised: a block's memory is touched only as triangles fill it.
			_blocks.emplace_back(new Triangle[BLOCK_TRIANGLES]);
			return _blocks.back().get();
		}
		Triangle *block = _free.back();
		_free.pop_back();
		return block;
	}

	void give(const std::vector<Triangle *> &p_blocks) {
		std::lock_guard<std::mutex> lock(_mutex);
		_free.insert(_free.end(), p_blocks.begin(), p_blocks.end());
	}

private:
	std::mutex _mutex;
	std::vector<std::unique_ptr<Triangle[]>> _blocks;
	std::vector<Triangle *> _free;
};

// Triangles in the order they were built: a chunk's, or a share of the blended ones.
class TriangleList {
public:
	explicit TriangleList(TriangleBlocks *p_pool = nullptr)
			: _pool(p_pool) {}
	TriangleList(TriangleList &&) = default;
	TriangleList(const TriangleList &) = delete;
	TriangleList &operator=(const TriangleList &) = delete;
	~TriangleList() { release(); }

	void push_back(const Triangle &p_triangle) {
		if (_size % BLOCK_TRIANGLES == 0) {
			_blocks.push_back(_pool->take());
		}
		_blocks.back()[_size % BLOCK_TRIANGLES] = p_triangle;
		_size++;
	}
	size_t size() const { return _size; }
	const Triangle &operator[](size_t p_index) const { return _blocks[p_index / BLOCK_TRIANGLES][p_index % BLOCK_TRIANGLES]; }

	// Hands the blocks back to the pool for the chunks still to come.
	void release() {
		if (!_blocks.empty()) {
			_pool->give(_blocks);
		}
		std::vector<Triangle *>().swap(_blocks);
		_size = 0;
	}

private:
	TriangleBlocks *_pool;
	std::vector<Triangle *> _blocks;
	size_t _size = 0;
};

// A list's triangles by band of rows, in list order: band b's are triangles[starts[b] .. starts[b + 1]).
struct Bins {
	std::vector<uint32_t> starts;
	std::vector<uint32_t> triangles;
};

Bins bin_by_band(const TriangleList &p_list, int p_bands, int p_band_height) {
	Bins bins;
	bins.starts.assign(size_t(p_bands) + 1, 0);
	for (size_t t = 0; t < p_list.size(); t++) {
		for (int b = p_list[t].min_y / p_band_height; b <= p_list[t].max_y / p_band_height; b++) {
			bins.starts[size_t(b) + 1]++;
		}
	}
	for (int b = 0; b < p_bands; b++) {
		bins.starts[size_t(b) + 1] += bins.starts[size_t(b)];
	}
	bins.triangles.resize(bins.starts[size_t(p_bands)]);
	std::vector<uint32_t> next(bins.starts.begin(), bins.starts.end() - 1);
	for (size_t t = 0; t < p_list.size(); t++) {
		for (int b = p_list[t].min_y / p_band_height; b <= p_list[t].max_y / p_band_height; b++) {
			bins.triangles[next[size_t(b)]++] = uint32_t(t);
		}
	}
	return bins;
}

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
	std::vector<Batch> batches;
	std::vector<std::unique_ptr<SurfaceData>> surfaces;
	Transform3D view;

	// Instance p_instance of p_batch, seen from the camera.
	// p_again for an item read before in this frame: the same item, without repeating what reading it
	// reported then.
	Item item(const Batch &p_batch, int32_t p_instance, bool p_again = false) const;

	void read(Viewport *p_viewport, const Vector2i &p_size);

private:
	std::map<std::pair<const Mesh *, int32_t>, const SurfaceData *> _surface_cache;
	std::map<const Material *, uint32_t> _shading_cache;
	std::map<const Texture2D *, std::unique_ptr<TextureData>> _textures;
	std::vector<Light3D *> _lights;
	Ref<Environment> _environment;
	std::vector<std::pair<Node *, Transform3D>> _geometry;

	void _collect(Node *p_node, bool p_parent_hidden);
	const SurfaceData *_surface(const Ref<Mesh> &p_mesh, int32_t p_index);
	uint32_t _shading(const Ref<Material> &p_material);
	const TextureData *_texture(const Ref<Texture2D> &p_texture);
	std::vector<ColorRect *> _color_rects;

	void _read_environment();
	void _read_screen_rects();
	Transform3D _facing(const Shading &p_shading, const Transform3D &p_world) const;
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
		} else if (ColorRect *rect = Object::cast_to<ColorRect>(child)) {
			_color_rects.push_back(rect);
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
		data->position_array = arrays[Mesh::ARRAY_VERTEX];
		const int64_t count = data->position_array.size();
		data->vertex_count = size_t(count);
		data->positions = data->position_array.ptr();
		if (arrays[Mesh::ARRAY_NORMAL].get_type() == Variant::PACKED_VECTOR3_ARRAY) {
			const PackedVector3Array normals = arrays[Mesh::ARRAY_NORMAL];
			if (normals.size() == count) {
				data->normal_array = normals;
				data->normals = data->normal_array.ptr();
			}
		}
		if (arrays[Mesh::ARRAY_COLOR].get_type() == Variant::PACKED_COLOR_ARRAY) {
			const PackedColorArray colors = arrays[Mesh::ARRAY_COLOR];
			if (colors.size() == count) {
				data->color_array = colors;
				data->colors = data->color_array.ptr();
			}
		}
		if (arrays[Mesh::ARRAY_TEX_UV].get_type() == Variant::PACKED_VECTOR2_ARRAY) {
			const PackedVector2Array uvs = arrays[Mesh::ARRAY_TEX_UV];
			if (uvs.size() == count) {
				data->uv_array = uvs;
				data->uvs = data->uv_array.ptr();
			}
		}
		const bool indexed = arrays[Mesh::ARRAY_INDEX].get_type() == Variant::PACKED_INT32_ARRAY;
		if (indexed) {
			data->index_array = arrays[Mesh::ARRAY_INDEX];
		}
		const int64_t order_size = indexed ? data->index_array.size() : count;
		const int32_t *indices = indexed ? data->index_array.ptr() : nullptr;
		auto order = [&](int64_t p_i) {
			return indices ? indices[p_i] : int32_t(p_i);
		};
		auto valid = [&](int32_t p_index) {
			return p_index >= 0 && p_index < count;
		};
		bool all_valid = indexed && primitive == Mesh::PRIMITIVE_TRIANGLES;
		for (int64_t i = 0; all_valid && i < order_size - order_size % 3; i++) {
			all_valid = valid(indices[i]);
		}
		if (all_valid) {
			data->triangles = indices;
			data->triangle_count = size_t(order_size / 3);
		} else {
			std::vector<int32_t> &own = data->own_triangles;
			auto add = [&](int32_t p_a, int32_t p_b, int32_t p_c) {
				if (!valid(p_a) || !valid(p_b) || !valid(p_c)) {
					return;
				}
				own.push_back(p_a);
				own.push_back(p_b);
				own.push_back(p_c);
			};
			if (primitive == Mesh::PRIMITIVE_TRIANGLES) {
				own.reserve(size_t(order_size - order_size % 3));
				for (int64_t i = 0; i + 2 < order_size; i += 3) {
					add(order(i), order(i + 1), order(i + 2));
				}
			} else {
				// Every other triangle of a strip is wound the other way round.
				own.reserve(size_t(std::max<int64_t>(order_size - 2, 0)) * 3);
				for (int64_t i = 0; i + 2 < order_size; i++) {
					if (i % 2 == 0) {
						add(order(i), order(i + 1), order(i + 2));
					} else {
						add(order(i + 1), order(i), order(i + 2));
					}
				}
			}
			data->triangles = own.data();
			data->triangle_count = own.size() / 3;
		}
		if (data->triangle_count > 0) {
			data->box_min = data->box_max = data->positions[0];
			for (size_t i = 0; i < data->vertex_count; i++) {
				const Vector3 &p = data->positions[i];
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
		switch (standard->get_billboard_mode()) {
			case BaseMaterial3D::BILLBOARD_ENABLED:
			case BaseMaterial3D::BILLBOARD_PARTICLES:
				shading.facing = Shading::FACING_VIEW;
				break;
			case BaseMaterial3D::BILLBOARD_FIXED_Y:
				shading.facing = Shading::FACING_VIEW_Y;
				break;
			default:
				break;
		}
		shading.keep_scale = standard->get_flag(BaseMaterial3D::FLAG_BILLBOARD_KEEP_SCALE);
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
			shading.unshaded = setup.unshaded;
			shading.fog = setup.fog;
			if (setup.additive) {
				shading.blend = BaseMaterial3D::BLEND_MODE_ADD;
			}
			if (setup.facing != RoutineSetup::FACING_NONE) {
				shading.facing = setup.facing == RoutineSetup::FACING_CAMERA_Y ? Shading::FACING_CAMERA_Y : Shading::FACING_CAMERA;
				shading.keep_scale = true;
			}
			shading.alpha_mask = shading.routine->has_alpha_mask();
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

// The model matrix a billboard draws with: the instance's origin, turned to the camera.
Transform3D SceneReader::_facing(const Shading &p_shading, const Transform3D &p_world) const {
	if (p_shading.facing == Shading::FACING_NONE) {
		return p_world;
	}
	const Vector3 up(0, 1, 0);
	const Basis &camera = frame.camera_basis;
	Vector3 x;
	Vector3 y;
	Vector3 z;
	switch (p_shading.facing) {
		case Shading::FACING_VIEW:
			x = camera.get_column(0);
			y = camera.get_column(1);
			z = camera.get_column(2);
			break;
		case Shading::FACING_VIEW_Y:
			x = up.cross(camera.get_column(2)).normalized();
			y = up;
			z = camera.get_column(0).cross(up).normalized();
			break;
		default: {
			Vector3 to_camera = frame.camera_transform.origin - p_world.origin;
			if (p_shading.facing == Shading::FACING_CAMERA_Y) {
				y = up;
				z = (Vector3(to_camera.x, 0.0f, to_camera.z) + Vector3(1e-5f, 0.0f, 0.0f)).normalized();
			} else {
				y = camera.get_column(1);
				z = (to_camera + Vector3(0.0f, 1e-5f, 0.0f)).normalized();
			}
			x = y.cross(z).normalized();
			y = z.cross(x);
		} break;
	}
	Vector3 scale(1, 1, 1);
	if (p_shading.keep_scale) {
		scale = Vector3(p_world.basis.get_column(0).length(), p_world.basis.get_column(1).length(), p_world.basis.get_column(2).length());
		// The shader's own facing scales the quad by its first axis alone.
		if (p_shading.facing == Shading::FACING_CAMERA || p_shading.facing == Shading::FACING_CAMERA_Y) {
			scale = Vector3(scale.x, scale.x, scale.x);
		}
	}
	Basis basis;
	basis.set_column(0, x * scale.x);
	basis.set_column(1, y * scale.y);
	basis.set_column(2, z * scale.z);
	return Transform3D(basis, p_world.origin);
}

// Whether Basis::invert refuses p_basis: its determinant, worked out as invert does, is zero.
bool cannot_invert(const Basis &p_basis) {
	const real_t co0 = p_basis.rows[1][1] * p_basis.rows[2][2] - p_basis.rows[1][2] * p_basis.rows[2][1];
	const real_t co1 = p_basis.rows[1][2] * p_basis.rows[2][0] - p_basis.rows[1][0] * p_basis.rows[2][2];
	const real_t co2 = p_basis.rows[1][0] * p_basis.rows[2][1] - p_basis.rows[1][1] * p_basis.rows[2][0];
	return p_basis.rows[0][0] * co0 + p_basis.rows[0][1] * co1 + p_basis.rows[0][2] * co2 == 0;
}

Item SceneReader::item(const Batch &p_batch, int32_t p_instance, bool p_again) const {
	Item item;
	item.surface = p_batch.surface;
	item.shading = p_batch.shading;
	if (p_batch.multimesh) {
		item.model_view = view * _facing(shadings[p_batch.shading], p_batch.world * p_batch.multimesh->_standin_transform(p_instance));
		item.color = p_batch.multimesh->_standin_color(p_instance);
	} else {
		item.model_view = view * _facing(shadings[p_batch.shading], p_batch.world);
	}
	const Basis &basis = item.model_view.basis;
	item.zero_scale = basis.get_column(0) == Vector3() && basis.get_column(1) == Vector3() && basis.get_column(2) == Vector3();
	if (item.zero_scale) {
		return item;
	}
	// A refused inverse leaves the basis as it was.
	item.normal_basis = (p_again && cannot_invert(basis) ? basis : basis.inverse()).transposed();
	item.opacity = p_batch.opacity;
	return item;
}

// Rects smaller than the screen are the UI's, which the stand-in does not draw; a rect whose shader has
// no routine is left out rather than drawn as a flat colour over the picture.
void SceneReader::_read_screen_rects() {
	std::vector<std::pair<int32_t, ScreenRect>> found;
	for (ColorRect *rect : _color_rects) {
		if (!rect->is_visible_in_tree()) {
			continue;
		}
		Color modulate = rect->get_self_modulate();
		CanvasLayer *layer = nullptr;
		for (Node *up = rect; up && !layer; up = up->get_parent()) {
			if (CanvasItem *item = Object::cast_to<CanvasItem>(up)) {
				modulate *= item->get_modulate();
			}
			layer = Object::cast_to<CanvasLayer>(up);
		}
		if (!layer || !layer->is_visible()) {
			continue;
		}
		const Rect2 area = rect->get_global_rect();
		if (area.position.x > 0.5f || area.position.y > 0.5f || area.position.x + area.size.x < float(frame.width) - 0.5f || area.position.y + area.size.y < float(frame.height) - 0.5f) {
			continue;
		}
		ScreenRect screen;
		screen.color = rect->get_color() * modulate;
		if (ShaderMaterial *shader = Object::cast_to<ShaderMaterial>(rect->get_material().ptr())) {
			screen.routine = make_canvas_routine(shader);
			if (!screen.routine) {
				continue;
			}
			screen.color = modulate;
		} else if (rect->get_material().is_valid() || !(screen.color.a > 0.0f)) {
			continue;
		}
		found.emplace_back(layer->get_layer(), screen);
	}
	std::stable_sort(found.begin(), found.end(), [](const auto &p_a, const auto &p_b) { return p_a.first < p_b.first; });
	for (auto &entry : found) {
		frame.screen_rects.push_back(std::move(entry.second));
	}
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
				frame.sky_curve = std::max(float(sky->get_sky_curve()), 0.0001f);
				frame.ground_curve = std::max(float(sky->get_ground_curve()), 0.0001f);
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
		view = global.affine_inverse();
		frame.camera_basis = global.basis;
		frame.camera_transform = global;
		frame.have_camera = true;
		frame.near = std::max(float(camera->get_near()), 0.0001f);
		frame.far = std::max(float(camera->get_far()), frame.near * 1.001f);
		frame.h_offset = camera->get_h_offset();
		frame.v_offset = camera->get_v_offset();
		const float aspect = float(frame.width) / float(frame.height);
		const bool keep_height = camera->get_keep_aspect_mode() == Camera3D::KEEP_HEIGHT;
		if (camera->get_projection() == Camera3D::PROJECTION_ORTHOGONAL) {
			frame.orthogonal = true;
			const float half = std::max(float(camera->get_size()), 0.0001f) * 0.5f;
			frame.fy = keep_height ? 1.0f / half : aspect / half;
			frame.fx = keep_height ? 1.0f / (half * aspect) : 1.0f / half;
		} else {
			const float fov = std::clamp(float(camera->get_fov()), 1.0f, 179.0f);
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
	_read_screen_rects();

	for (Light3D *light : _lights) {
		Rgb color = to_rgb(light->get_color(), light->get_param(Light3D::PARAM_ENERGY) * (light->is_negative() ? -1.0f : 1.0f));
		if (DirectionalLight3D *sun = Object::cast_to<DirectionalLight3D>(light)) {
			if (sun->get_sky_mode() != DirectionalLight3D::SKY_MODE_SKY_ONLY) {
				const Vector3 towards = sun->get_global_transform().basis.get_column(2).normalized();
				frame.suns.push_back(SunLight{ view.basis.xform(towards).normalized(), color });
			}
		} else if (light->get_param(Light3D::PARAM_RANGE) > 0.0f) {
			PointLight point;
			point.view_position = view.xform(light->get_global_transform().origin);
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
					Batch batch;
					batch.surface = surface;
					batch.shading = _shading(instance->get_active_material(s));
					batch.world = entry.second;
					batch.opacity = opacity;
					batches.push_back(batch);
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
				if (count <= 0) {
					continue;
				}
				Batch batch;
				batch.surface = surface;
				batch.shading = shading;
				batch.world = entry.second;
				batch.multimesh = multimesh.ptr();
				batch.count = count;
				batch.opacity = opacity;
				batches.push_back(batch);
			}
		}
	}
}

// --- Geometry

// A triangle of a blended item that leaves something on screen. Blended triangles are drawn at the end,
// farthest first, and are built again then from their source, a slice at a time, so that the frame does
// not hold them all at once; the same code on the same item gives the same triangles the second time.
struct BlendedSource {
	uint32_t batch;
	int32_t instance;
	uint32_t triangle;
	float sort_depth;
};

// Where a build puts what it makes: the solid triangles in solid; the blended ones in blended, or when that
// is null, their sources in sources, named by the batch and instance the item is.
struct BuildOutput {
	TriangleList *solid = nullptr;
	TriangleList *blended = nullptr;
	std::vector<BlendedSource> *sources = nullptr;
	uint32_t batch = 0;
	int32_t instance = 0;
};

class TriangleBuilder {
public:
	TriangleBuilder(const Frame &p_frame, const std::vector<Shading> &p_shadings)
			: _frame(p_frame), _shadings(p_shadings) {}

	// Triangles [p_first, p_end) of the item's surface.
	void build(const Item &p_item, size_t p_first, size_t p_end, const BuildOutput &r_output);

private:
	const Frame &_frame;
	const std::vector<Shading> &_shadings;
	// Each vertex of the item being built, moved into view space.
	struct ViewPoint {
		Vector3 position;
		Vector3 normal;
	};
	std::vector<ViewPoint> _points;
	// The vertices the triangles being built use, from _first_point on; one is moved when a triangle first
	// needs it: _moved[i] == _serial once _points[i] holds this item's position, _turned[i] == _serial once
	// it holds its normal too (wanted only by a triangle that is drawn).
	size_t _first_point = 0;
	std::vector<uint32_t> _moved;
	std::vector<uint32_t> _turned;
	uint32_t _serial = 0;

	bool _outside(const Item &p_item) const;
	void _shade(const ViewVertex &p_vertex, const Vector3 &p_normal, const Shading &p_shading, const Item &p_item, ClipVertex &r_out) const;
	void _project(const Vector3 &p_view, ClipVertex &r_out) const;
	void _to_screen(const ClipVertex &p_vertex, float &r_x, float &r_y, float &r_inv_w) const;
	bool _covers(const float *p_sx, const float *p_sy, int p_cull, int (&r_idx)[3], float (&r_box)[4]) const;
	// Returns how many triangles cover a pixel; they are kept in r_out unless it is null.
	int _emit(const ClipVertex *p_polygon, int p_count, const Item &p_item, TriangleList *r_out) const;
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
	_project(v, r_out);
	r_out.attr[0] = albedo.r * light.r;
	r_out.attr[1] = albedo.g * light.g;
	r_out.attr[2] = albedo.b * light.b;
	r_out.attr[3] = p_shading.pass == PASS_OPAQUE ? 1.0f : albedo.a * p_item.opacity;
	r_out.attr[4] = p_vertex.uv.x * p_shading.uv_scale[0] + p_shading.uv_offset[0];
	r_out.attr[5] = p_vertex.uv.y * p_shading.uv_scale[1] + p_shading.uv_offset[1];
	r_out.attr[6] = (_frame.fog && p_shading.fog) ? 1.0f - std::exp(-v.length() * _frame.fog_density) : 0.0f;
}

void TriangleBuilder::_project(const Vector3 &p_view, ClipVertex &r_out) const {
	r_out.d = -p_view.z;
	r_out.w = _frame.orthogonal ? 1.0f : r_out.d;
	r_out.x = (p_view.x - _frame.h_offset) * _frame.fx;
	r_out.y = (p_view.y - _frame.v_offset) * _frame.fy;
}

void TriangleBuilder::_to_screen(const ClipVertex &p_vertex, float &r_x, float &r_y, float &r_inv_w) const {
	r_inv_w = 1.0f / p_vertex.w;
	r_x = (p_vertex.x * r_inv_w + 1.0f) * (float(_frame.width) * 0.5f);
	r_y = (1.0f - p_vertex.y * r_inv_w) * (float(_frame.height) * 0.5f);
}

// Whether the screen triangle r_idx of the points covers a pixel centre and is not culled; if so, r_idx
// is wound clockwise and r_box holds the covered pixels (low x, high x, low y, high y).
bool TriangleBuilder::_covers(const float *p_sx, const float *p_sy, int p_cull, int (&r_idx)[3], float (&r_box)[4]) const {
	const float *sx = p_sx;
	const float *sy = p_sy;
	const double area = (double(sx[r_idx[1]]) - sx[r_idx[0]]) * (double(sy[r_idx[2]]) - sy[r_idx[0]]) - (double(sy[r_idx[1]]) - sy[r_idx[0]]) * (double(sx[r_idx[2]]) - sx[r_idx[0]]);
	if (!(std::fabs(area) > 0.0)) {
		return false;
	}
	// Clockwise on screen (positive area with y down) is the front.
	const bool front = area > 0.0;
	if ((p_cull == BaseMaterial3D::CULL_BACK && !front) || (p_cull == BaseMaterial3D::CULL_FRONT && front)) {
		return false;
	}
	if (!front) {
		std::swap(r_idx[1], r_idx[2]);
	}
	float min_xf = sx[r_idx[0]];
	float max_xf = min_xf;
	float min_yf = sy[r_idx[0]];
	float max_yf = min_yf;
	for (int k = 1; k < 3; k++) {
		min_xf = std::min(min_xf, sx[r_idx[k]]);
		max_xf = std::max(max_xf, sx[r_idx[k]]);
		min_yf = std::min(min_yf, sy[r_idx[k]]);
		max_yf = std::max(max_yf, sy[r_idx[k]]);
	}
	// Pixel centres (x + 0.5) inside the box, clamped to the screen.
	r_box[0] = std::max(std::ceil(min_xf - 0.5f), 0.0f);
	r_box[1] = std::min(std::floor(max_xf - 0.5f), float(_frame.width - 1));
	r_box[2] = std::max(std::ceil(min_yf - 0.5f), 0.0f);
	r_box[3] = std::min(std::floor(max_yf - 0.5f), float(_frame.height - 1));
	return r_box[0] <= r_box[1] && r_box[2] <= r_box[3];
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

int TriangleBuilder::_emit(const ClipVertex *p_polygon, int p_count, const Item &p_item, TriangleList *r_out) const {
	const Shading &shading = _shadings[p_item.shading];
	float sx[8];
	float sy[8];
	float key[8];
	float inv_w[8];
	for (int i = 0; i < p_count; i++) {
		const ClipVertex &v = p_polygon[i];
		_to_screen(v, sx[i], sy[i], inv_w[i]);
		key[i] = _frame.orthogonal ? 1.0f - (v.d - _frame.near) / (_frame.far - _frame.near) : inv_w[i];
	}
	int emitted = 0;
	for (int t = 1; t + 1 < p_count; t++) {
		int idx[3] = { 0, t, t + 1 };
		float box[4];
		if (!_covers(sx, sy, shading.cull, idx, box)) {
			continue;
		}
		emitted++;
		if (!r_out) {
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
		tri.min_x = int32_t(box[0]);
		tri.max_x = int32_t(box[1]);
		tri.min_y = int32_t(box[2]);
		tri.max_y = int32_t(box[3]);
		tri.shading = p_item.shading;
		r_out->push_back(tri);
	}
	return emitted;
}

void TriangleBuilder::build(const Item &p_item, size_t p_first, size_t p_end, const BuildOutput &r_output) {
	if (p_item.zero_scale || _outside(p_item)) {
		return;
	}
	const SurfaceData &s = *p_item.surface;
	const Shading &shading = _shadings[p_item.shading];
	if (p_first >= p_end) {
		return;
	}
	size_t low = size_t(s.triangles[p_first * 3]);
	size_t high = low;
	for (size_t i = p_first * 3; i < p_end * 3; i++) {
		low = std::min(low, size_t(s.triangles[i]));
		high = std::max(high, size_t(s.triangles[i]));
	}
	_first_point = low;
	if (_points.size() < high - low + 1) {
		_points.resize(high - low + 1);
		_moved.resize(high - low + 1, 0);
		_turned.resize(high - low + 1, 0);
	}
	if (++_serial == 0) {
		std::fill(_moved.begin(), _moved.end(), 0);
		std::fill(_turned.begin(), _turned.end(), 0);
		_serial = 1;
	}
	const bool has_normals = s.normals != nullptr;
	const bool blended = shading.pass == PASS_BLEND || p_item.opacity < 1.0f;
	TriangleList *out = blended ? r_output.blended : r_output.solid;
	auto note_source = [&](size_t p_triangle, float p_sort_depth, int p_emitted) {
		if (blended && !out && p_emitted > 0) {
			r_output.sources->push_back(BlendedSource{ r_output.batch, r_output.instance, uint32_t(p_triangle), p_sort_depth });
		}
	};
	const bool double_sided = shading.cull == BaseMaterial3D::CULL_DISABLED;
	for (size_t t = p_first; t < p_end; t++) {
		ViewVertex vertices[3];
		for (int k = 0; k < 3; k++) {
			const size_t i = size_t(s.triangles[t * 3 + size_t(k)]);
			ViewPoint &point = _points[i - _first_point];
			if (_moved[i - _first_point] != _serial) {
				_moved[i - _first_point] = _serial;
				point.position = p_item.model_view.xform(s.positions[i]);
			}
			vertices[k].position = point.position;
		}
		// A triangle wholly between the near and far planes that covers no pixel centre, or is culled,
		// needs no shading.
		ClipVertex projected[3];
		for (int k = 0; k < 3; k++) {
			_project(vertices[k].position, projected[k]);
		}
		if (projected[0].d >= _frame.near && projected[1].d >= _frame.near && projected[2].d >= _frame.near && projected[0].d <= _frame.far && projected[1].d <= _frame.far && projected[2].d <= _frame.far) {
			float sx[3];
			float sy[3];
			float inv_w;
			for (int k = 0; k < 3; k++) {
				_to_screen(projected[k], sx[k], sy[k], inv_w);
			}
			int idx[3] = { 0, 1, 2 };
			float box[4];
			if (!_covers(sx, sy, shading.cull, idx, box)) {
				continue;
			}
		}
		for (int k = 0; k < 3; k++) {
			const size_t i = size_t(s.triangles[t * 3 + size_t(k)]);
			vertices[k].local = s.positions[i];
			ViewPoint &point = _points[i - _first_point];
			if (out && _turned[i - _first_point] != _serial) {
				_turned[i - _first_point] = _serial;
				point.normal = has_normals ? p_item.normal_basis.xform(s.normals[i]).normalized() : Vector3();
			}
			vertices[k].normal = point.normal;
			vertices[k].color = s.colors ? s.colors[i] : Color(1, 1, 1, 1);
			vertices[k].uv = s.uvs ? s.uvs[i] : Vector2();
		}
		const ViewVertex *corner[3] = { &vertices[0], &vertices[1], &vertices[2] };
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
			if (!out) {
				// Only where the triangle lands is wanted, which the shading does not change.
				_project(corner[k]->position, polygon[k]);
				std::fill(std::begin(polygon[k].attr), std::end(polygon[k].attr), 0.0f);
				continue;
			}
			const Vector3 normal = (has_normals ? corner[k]->normal : face_normal) * side;
			_shade(*corner[k], normal, shading, p_item, polygon[k]);
		}
		const float sort_depth = (polygon[0].d + polygon[1].d + polygon[2].d) * (1.0f / 3.0f);
		const bool inside = polygon[0].d >= _frame.near && polygon[1].d >= _frame.near && polygon[2].d >= _frame.near && polygon[0].d <= _frame.far && polygon[1].d <= _frame.far && polygon[2].d <= _frame.far;
		if (inside) {
			note_source(t, sort_depth, _emit(polygon, 3, p_item, out));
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
			note_source(t, sort_depth, _emit(far_clipped, m, p_item, out));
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
	void screen_rects(int p_y0, int p_y1);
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

void Rasterizer::screen_rects(int p_y0, int p_y1) {
	for (const ScreenRect &rect : _frame.screen_rects) {
		for (int y = p_y0; y < p_y1; y++) {
			float *row = &_target.color[size_t(y) * _target.width * 3];
			const float v = (float(y) + 0.5f) / float(_target.height);
			for (int x = 0; x < _target.width; x++) {
				Color c = rect.color;
				if (rect.routine) {
					c *= rect.routine->color((float(x) + 0.5f) / float(_target.width), v);
				}
				const float alpha = clamp01(c.a);
				float *dst = &row[x * 3];
				dst[0] += (c.r - dst[0]) * alpha;
				dst[1] += (c.g - dst[1]) * alpha;
				dst[2] += (c.b - dst[2]) * alpha;
			}
		}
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
			if (shading.alpha_mask) {
				a[3] *= shading.routine->alpha_mask(a[4], a[5]);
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

	// Geometry, in chunks of the same number of triangles, cut anywhere, even inside one instance. A
	// chunk starts at triangle `triangle` of instance `instance` of batch `batch`.
	struct ChunkStart {
		size_t batch;
		int32_t instance;
		size_t triangle;
	};
	const std::vector<Batch> &batches = scene.batches;
	size_t total = 0;
	for (const Batch &batch : batches) {
		total += batch.surface->triangle_count * size_t(batch.count);
	}
	std::vector<ChunkStart> chunk_starts{ { 0, 0, 0 } };
	// An item is read once per chunk it falls in, and reading one may report an error, so the chunk size
	// is part of what a frame prints.
	const size_t per_chunk = std::max<size_t>(total / size_t(threads * 16) + 1, 256);
	size_t in_chunk = 0;
	for (size_t b = 0; b < batches.size(); b++) {
		const size_t triangles = batches[b].surface->triangle_count;
		for (int32_t i = 0; i < batches[b].count; i++) {
			size_t t = 0;
			while (t < triangles) {
				const size_t take = std::min(triangles - t, per_chunk - in_chunk);
				t += take;
				in_chunk += take;
				if (in_chunk < per_chunk) {
					continue;
				}
				in_chunk = 0;
				ChunkStart next{ b, i, t };
				if (t == triangles) {
					next = i + 1 < batches[b].count ? ChunkStart{ b, i + 1, 0 } : ChunkStart{ b + 1, 0, 0 };
				}
				if (next.batch < batches.size()) {
					chunk_starts.push_back(next);
				}
			}
		}
	}
	chunk_starts.push_back(ChunkStart{ batches.size(), 0, 0 });
	const int chunks = int(chunk_starts.size()) - 1;
	const int bands = (p_size.y + BAND_HEIGHT - 1) / BAND_HEIGHT;

	Target target;
	target.width = p_size.x;
	target.height = p_size.y;
	target.color.resize(size_t(p_size.x) * p_size.y * 3);
	target.depth.resize(size_t(p_size.x) * p_size.y);
	PackedByteArray pixels;
	pixels.resize(int64_t(p_size.x) * p_size.y * 4);
	uint8_t *out = pixels.ptrw();

	// Opaque triangles are drawn as they come, a few chunks at a time: a band draws the chunks in order,
	// which is the scene order, so the picture is the same as if every triangle had been kept, but only
	// the triangles of the chunks between two drawing passes are held at once. Blended triangles wait for
	// the end, sorted farthest first over the whole frame.
	const size_t HELD_TRIANGLES = 1 << 16;
	TriangleBlocks blocks;
	std::vector<TriangleList> solid_parts;
	solid_parts.reserve(size_t(std::max(chunks, 0)));
	for (int c = 0; c < chunks; c++) {
		solid_parts.emplace_back(&blocks);
	}
	std::vector<Bins> solid_bins(size_t(std::max(chunks, 0)));
	std::vector<std::vector<BlendedSource>> blended_parts(size_t(std::max(chunks, 0)));
	auto build_chunk = [&](int p_chunk) {
		TriangleBuilder builder(scene.frame, scene.shadings);
		BuildOutput output;
		output.solid = &solid_parts[size_t(p_chunk)];
		output.sources = &blended_parts[size_t(p_chunk)];
		ChunkStart at = chunk_starts[size_t(p_chunk)];
		const ChunkStart to = chunk_starts[size_t(p_chunk) + 1];
		while (at.batch < to.batch || (at.batch == to.batch && (at.instance < to.instance || (at.instance == to.instance && at.triangle < to.triangle)))) {
			const Batch &batch = batches[at.batch];
			const bool last = at.batch == to.batch && at.instance == to.instance;
			output.batch = uint32_t(at.batch);
			output.instance = at.instance;
			builder.build(scene.item(batch, at.instance), at.triangle, last ? to.triangle : batch.surface->triangle_count, output);
			at.triangle = 0;
			if (++at.instance == batch.count) {
				at.instance = 0;
				at.batch++;
			}
		}
		solid_bins[size_t(p_chunk)] = bin_by_band(*output.solid, bands, BAND_HEIGHT);
	};
	// Draws parts [p_first, p_end) into every band, in part order.
	auto draw_parts = [&](std::vector<TriangleList> &r_parts, std::vector<Bins> &r_bins, int p_first, int p_end, bool p_blend, bool p_background) {
		parallel_for(bands, threads, [&](int p_band) {
			Rasterizer raster(scene.frame, scene.shadings, target);
			const int y0 = p_band * BAND_HEIGHT;
			const int y1 = std::min(y0 + BAND_HEIGHT, p_size.y);
			if (p_background) {
				raster.background(y0, y1);
			}
			for (int c = p_first; c < p_end; c++) {
				const TriangleList &part = r_parts[size_t(c)];
				const Bins &bins = r_bins[size_t(c)];
				for (uint32_t i = bins.starts[size_t(p_band)]; i < bins.starts[size_t(p_band) + 1]; i++) {
					raster.draw(part[bins.triangles[i]], y0, y1, p_blend);
				}
			}
		});
		for (int c = p_first; c < p_end; c++) {
			r_parts[size_t(c)].release();
			r_bins[size_t(c)] = Bins();
		}
	};
	bool background_drawn = false;
	auto draw_solid = [&](int p_first_chunk, int p_end_chunk) {
		draw_parts(solid_parts, solid_bins, p_first_chunk, p_end_chunk, false, !background_drawn);
		background_drawn = true;
	};
	const int group = std::max(threads, 1);
	int undrawn = 0;
	size_t held = 0;
	for (int first = 0; first < chunks; first += group) {
		const int end = std::min(first + group, chunks);
		parallel_for(end - first, threads, [&](int p_index) {
			build_chunk(first + p_index);
		});
		for (int c = first; c < end; c++) {
			held += solid_parts[size_t(c)].size();
		}
		if (held >= HELD_TRIANGLES || end == chunks) {
			draw_solid(undrawn, end);
			undrawn = end;
			held = 0;
		}
	}
	if (!background_drawn) {
		draw_solid(0, 0);
	}

	// Farthest first; ties keep the scene order. A source's triangles are built one after another with
	// the same depth, so sorting the sources and building each in turn gives the order of sorting them.
	size_t blended_count = 0;
	for (const std::vector<BlendedSource> &part : blended_parts) {
		blended_count += part.size();
	}
	std::vector<BlendedSource> sources;
	sources.reserve(blended_count);
	for (std::vector<BlendedSource> &part : blended_parts) {
		sources.insert(sources.end(), part.begin(), part.end());
		std::vector<BlendedSource>().swap(part);
	}
	std::stable_sort(sources.begin(), sources.end(), [](const BlendedSource &p_a, const BlendedSource &p_b) {
		return p_a.sort_depth > p_b.sort_depth;
	});
	const size_t SLICE_SOURCES = 1 << 14;
	std::vector<TriangleList> slice_parts;
	for (int p = 0; p < threads; p++) {
		slice_parts.emplace_back(&blocks);
	}
	std::vector<Bins> slice_bins(static_cast<size_t>(threads));
	for (size_t first = 0; first < sources.size(); first += SLICE_SOURCES) {
		const size_t count = std::min(SLICE_SOURCES, sources.size() - first);
		parallel_for(threads, threads, [&](int p_piece) {
			TriangleBuilder builder(scene.frame, scene.shadings);
			BuildOutput output;
			output.blended = &slice_parts[size_t(p_piece)];
			// item() reads only its batch, its instance and the frame, so one made for the source before
			// is the same as one made anew.
			Item item;
			const BlendedSource *made_for = nullptr;
			const size_t end = first + count * size_t(p_piece + 1) / size_t(threads);
			for (size_t i = first + count * size_t(p_piece) / size_t(threads); i < end; i++) {
				const BlendedSource &source = sources[i];
				if (!made_for || made_for->batch != source.batch || made_for->instance != source.instance) {
					item = scene.item(batches[source.batch], source.instance, true);
					made_for = &source;
				}
				builder.build(item, source.triangle, source.triangle + 1, output);
			}
			slice_bins[size_t(p_piece)] = bin_by_band(*output.blended, bands, BAND_HEIGHT);
		});
		draw_parts(slice_parts, slice_bins, 0, threads, true, false);
	}

	parallel_for(bands, threads, [&](int p_band) {
		Rasterizer raster(scene.frame, scene.shadings, target);
		const int y0 = p_band * BAND_HEIGHT;
		const int y1 = std::min(y0 + BAND_HEIGHT, p_size.y);
		raster.screen_rects(y0, y1);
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
