// The terrain mesh with its baked colours and collision, and the home lake's water plane with its shore
// map.

#include "world/terrain_builder.h"

#include "world/terrain_blend.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <godot_cpp/variant/plane.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include "kit/parallel_for.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace godot {

using namespace terrain_blend;

namespace {

Color terrain_mesh_mix(const Color &p_a, const Color &p_b, float p_w) {
	return Color(p_a.r + (p_b.r - p_a.r) * p_w, p_a.g + (p_b.g - p_a.g) * p_w, p_a.b + (p_b.b - p_a.b) * p_w, 1.0f);
}

// Gives a null Ref when the path does not exist or holds another type, so callers test the result.
// The loaded Ref lives until the end of the return statement, long enough for the new Ref to take
// its own hold.
template <class T>
Ref<T> load_resource(const char *p_path) {
	ResourceLoader *loader = ResourceLoader::get_singleton();
	if (!loader || !loader->exists(p_path)) {
		return Ref<T>();
	}
	return Ref<T>(Object::cast_to<T>(loader->load(p_path, "", ResourceLoader::CACHE_MODE_REUSE).ptr()));
}

} // namespace

// Colours are mixed in layers, each over the one before, so the order decides what shows: rock and
// snow cover the grass, and path and stream bed cover those. Worker threads call this at the same
// time through start_mesh_corners, so it must only read the builder.
Color TerrainBuilder::terrain_vertex_color(float p_x, float p_z, float p_h) const {
	const float x = p_x;
	const float z = p_z;
	const float h = p_h;
	const float wl = water_level;
	// Inside the flat rectangle one plain colour is returned and no later layer applies, not even
	// snow. A point exactly on the edge gets the layers.
	if (std::fabs(x - flat_rect_center.x) < flat_rect_half.x && std::fabs(z - flat_rect_center.y) < flat_rect_half.y) {
		return Color(0.09f, 0.26f, 0.07f, 1.0f);
	}
	Color c = terrain_mesh_mix(Color(0.2f, 0.44f, 0.13f), Color(0.14f, 0.36f, 0.09f), value_noise(0.09f * x, 0.09f * z));
	c = terrain_mesh_mix(c, Color(0.45f, 0.48f, 0.25f), 0.6f * smoothstep(2.2f, 4.5f, h));
	c = terrain_mesh_mix(c, Color(0.52f, 0.45f, 0.31f), 0.5f * fade(0.26f, 0.40f, value_noise(0.14f * x + 21.0f, 0.14f * z + 11.0f)));
	c = terrain_mesh_mix(c, Color(0.72f, 0.65f, 0.46f), fade(wl + 0.08f, wl + 0.3f, h));
	c = terrain_mesh_mix(c, Color(0.5f, 0.47f, 0.36f), smoothstep(wl, wl - 0.9f, h));
	c = terrain_mesh_mix(c, Color(0.44f, 0.40f, 0.28f), 0.55f * fade(wl + 0.02f, wl + 0.24f, h));
	float snow_line = 15.5f + 3.6f * (value_noise(0.07f * x + 61.0f, 0.07f * z - 23.0f) - 0.5f);
	// The rock and the snow read the same slope, four heights each: taken once.
	const float slope = slope_at(x, z);
	float rock_weight = std::max(smoothstep(0.55f, 0.95f, slope), smoothstep(4.0f, 6.5f, h));
	if (rock_weight > 0.0f) {
		// The sine over height gives level bands that repeat about every 2.6 units; the noise
		// shifts them up or down so they do not run dead straight.
		float bands = std::sin(((value_noise(0.35f * x, 0.35f * z) - 0.5f) * 1.4f + h) * 2.4f);
		Color rock = terrain_mesh_mix(Color(0.4f, 0.37f, 0.33f), Color(0.54f, 0.50f, 0.43f), smoothstep(0.1f, 0.6f, bands));
		float grain = value_noise(1.9f * x, 1.9f * z) - 0.5f;
		rock = Color(rock.r + 0.1f * grain, rock.g + 0.09f * grain, rock.b + 0.08f * grain, 1.0f);
		if (h > snow_line - 0.5f) {
			rock = terrain_mesh_mix(rock, Color(0.85f, 0.88f, 0.94f), 0.65f * smoothstep(snow_line - 0.5f, snow_line + 6.5f, h));
		}
		c = terrain_mesh_mix(c, rock, rock_weight);
	}
	if (h > snow_line) {
		// Steep snow is bluer and thinner.
		float cover = smoothstep(snow_line, snow_line + 7.0f, h);
		float flatness = fade(0.55f, 1.15f, slope);
		Color snow = terrain_mesh_mix(Color(0.9f, 0.93f, 1.0f), Color(0.99f, 0.99f, 1.0f), flatness);
		float k = 0.35f + 0.75f * flatness;
		// With flatness from 0 to 1, k runs from 0.35 to 1.1, so level ground can be fully white
		// before cover reaches 1. That and the two noises can take the sum outside 0 to 1, and
		// terrain_mesh_mix does not clamp its weight.
		float amount = std::clamp((value_noise(2.7f * x + 13.0f, 2.7f * z + 5.0f) - 0.5f) * 0.1f + (value_noise(0.9f * x, 0.9f * z) - 0.5f) * 0.22f + cover * k, 0.0f, 1.0f);
		c = terrain_mesh_mix(c, snow, amount);
	}
	// Painted after rock and snow, so the path stays visible across both.
	float path = fade(0.8f, 1.8f, distance_to_path(x, z));
	if (path > 0.0f) {
		c = terrain_mesh_mix(c, terrain_mesh_mix(Color(0.5f, 0.4f, 0.26f), Color(0.56f, 0.45f, 0.30f), value_noise(1.7f * x, 1.7f * z)), path);
	}
	StreamSample stream = stream_distance(x, z);
	if (stream.distance < 3.2f && stream.along >= 0.0f && stream.along <= 1.0f) {
		c = terrain_mesh_mix(c, terrain_mesh_mix(Color(0.32f, 0.36f, 0.28f), Color(0.45f, 0.48f, 0.38f), value_noise(3.2f * x, 3.2f * z)), 0.88f * fade(0.4f, 2.8f, stream.distance));
	}
	return c;
}

// Corner heights and colours come from the workers; normals, arrays, mesh and collision then
// follow in that order. Calling start_mesh_corners beforehand lets the corner work run early;
// otherwise it is started here and waited for.
void TerrainBuilder::build_terrain() {
	const float size = terrain_size;
	const int resolution = grid_resolution;
	// Cleared first, so when the shader fails to load the material stays null and update_materials
	// skips its snow.
	terrain_material.unref();

	Ref<Shader> shader = load_resource<Shader>("res://assets/snow_ground.gdshader");
	if (shader.is_null()) {
		UtilityFunctions::push_warning(String::utf8("TerrainBuilder: snow_ground.gdshader 加载失败，地形无雪盖（用标准材质兜底）"));
	} else {
		terrain_material.instantiate();
		terrain_material->set_shader(shader);
		terrain_material->set_shader_parameter("snow_amount", 0.0f);
		terrain_material->set_shader_parameter("snow_water_line", water_level);
		Ref<Texture2D> rock_albedo = load_resource<Texture2D>("res://assets/textures/rock_natural.png");
		Ref<Texture2D> rock_normal = load_resource<Texture2D>("res://assets/textures/rock_natural_normal.png");
		if (rock_albedo.is_valid()) {
			terrain_material->set_shader_parameter("rock_albedo", rock_albedo);
		}
		if (rock_normal.is_valid()) {
			terrain_material->set_shader_parameter("rock_normal", rock_normal);
		}
		terrain_material->set_shader_parameter("rock_scale", 0.22f);
	}
	Ref<Material> surface_material = terrain_material;
	if (terrain_material.is_null()) {
		Ref<StandardMaterial3D> fallback;
		fallback.instantiate();
		fallback->set_albedo(Color(1, 1, 1, 1));
		// The ground's colours live in the vertices; without this flag the fallback would draw the
		// terrain plain white.
		fallback->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
		fallback->set_roughness(1.0f);
		surface_material = fallback;
	}

	// Each cell's corners are x0, x0 + cell, z0 and z0 + cell as written (see start_mesh_corners), and the
	// vertices are laid out from the corners' heights and colours in the cell order below.
	if (!mesh_corners.rows.is_started() || !same_height_field(mesh_corners.ground, height_field_inputs()) || mesh_corners.resolution != resolution) {
		start_mesh_corners();
	}
	// The vertex arrays are sized (their elements zeroed and their pages first touched) while the workers
	// are still making the corners, rather than on this thread alone once they are done; every element is
	// written below before the mesh reads it.
	const size_t cells = size_t(resolution);
	PackedVector3Array vertex_array;
	PackedVector3Array normal_array;
	PackedColorArray color_array;
	// Two triangles a cell with no shared vertices: 100 cells a side make 60000 entries.
	// Smoothness comes from giving equal positions the same normal.
	vertex_array.resize(int64_t(cells * cells * 6));
	normal_array.resize(vertex_array.size());
	color_array.resize(vertex_array.size());
	mesh_corners.rows.take();
	const std::vector<float> &corners = mesh_corners.values;
	const std::vector<float> &heights = mesh_corners.heights;
	const std::vector<Color> &colors = mesh_corners.colors;
	const float cell = size / float(resolution);
	const float half = 0.5f * size;
	std::vector<float> low(cells);
	std::vector<float> high(cells);
	for (size_t i = 0; i < cells; i++) {
		// Must stay the same expressions as in start_mesh_corners. The slot lookup below relies on
		// finding the exact float; a value off by one rounding could get a neighbour's slot, or
		// one past the end.
		low[i] = float(i) * cell - half;
		high[i] = low[i] + cell;
	}
	auto slot = [&corners](float p_v) {
		return size_t(std::lower_bound(corners.begin(), corners.end(), p_v) - corners.begin());
	};
	std::vector<size_t> low_slot(cells);
	std::vector<size_t> high_slot(cells);
	for (size_t i = 0; i < cells; i++) {
		low_slot[i] = slot(low[i]);
		high_slot[i] = slot(high[i]);
	}
	// When neighbours agree, 3 cells of 10 give corners -15, -5, 5 and 15, so side is 4. Where low
	// + cell rounds differently from the next low, both stay, and side can reach twice the cell
	// count.
	const size_t side = corners.size();

	// The six vertices of cell (i, j) in their order, as (column, row) indices into low/high.
	struct Corner {
		bool high_x;
		bool high_z;
	};
	// The two triangles, vertices 0 to 2 and 3 to 5, share the diagonal from low-low to high-high.
	// Their winding makes Plane return an upward normal on level ground; reversing it would turn
	// the lighting and the visible side over.
	static const Corner CELL_VERTICES[6] = { { false, false }, { true, false }, { true, true }, { false, false }, { true, true }, { false, true } };
	auto slots_of = [&](size_t p_i, size_t p_j, int p_v, size_t &r_slot_x, size_t &r_slot_z) {
		const Corner &corner = CELL_VERTICES[p_v];
		r_slot_x = corner.high_x ? high_slot[p_i] : low_slot[p_i];
		r_slot_z = corner.high_z ? high_slot[p_j] : low_slot[p_j];
	};
	auto vertex_of = [&](size_t p_i, size_t p_j, int p_v, size_t &r_slot_x, size_t &r_slot_z) {
		slots_of(p_i, p_j, p_v, r_slot_x, r_slot_z);
		const Corner &corner = CELL_VERTICES[p_v];
		return Vector3(corner.high_x ? high[p_i] : low[p_i], heights[r_slot_z * side + r_slot_x], corner.high_z ? high[p_j] : low[p_j]);
	};

	// Smooth normals: each corner takes the normalised sum of the face normals of the triangles that
	// share its position, added in the order the triangles are laid out.
	// The normals are kept as plain triples, left unwritten when made: the workers below write every one
	// (and so first touch their memory) instead of this thread writing zeros over them first.
	struct Triple {
		real_t x, y, z;
		Triple &operator=(const Vector3 &p_v) {
			x = p_v.x;
			y = p_v.y;
			z = p_v.z;
			return *this;
		}
		operator Vector3() const { return Vector3(x, y, z); }
	};
	std::unique_ptr<Triple[]> face_normals(new Triple[cells * cells * 2]);
	parallel_for(resolution, [&](int p_j) {
		const size_t j = size_t(p_j);
		size_t sx, sz;
		for (size_t i = 0; i < cells; i++) {
			Vector3 v[6];
			for (int k = 0; k < 6; k++) {
				v[k] = vertex_of(i, j, k, sx, sz);
			}
			// Plane gives unit normals, so in the sums below each triangle counts equally,
			// whatever its area.
			face_normals[(j * cells + i) * 2] = Plane(v[0], v[1], v[2]).normal;
			face_normals[(j * cells + i) * 2 + 1] = Plane(v[3], v[4], v[5]).normal;
		}
	});
	// Lists, for each corner row, the cell rows that touch it. The workers can then gather per
	// corner row and write only their own normals, instead of several adding into the same sum. An
	// inner row usually has two cell rows, the outer ones one.
	std::vector<std::vector<size_t>> rows_at(side);
	for (size_t j = 0; j < cells; j++) {
		rows_at[low_slot[j]].push_back(j);
		// A cell so thin that both edges round to one float would otherwise be listed twice and
		// counted double.
		if (high_slot[j] != low_slot[j]) {
			rows_at[high_slot[j]].push_back(j);
		}
	}
	std::unique_ptr<Triple[]> normals(new Triple[side * side]);
	parallel_for(int(side), [&](int p_row) {
		const size_t row = size_t(p_row);
		std::vector<Vector3> sums(side);
		size_t sx, sz;
		for (size_t j : rows_at[row]) {
			for (size_t i = 0; i < cells; i++) {
				for (int k = 0; k < 6; k++) {
					slots_of(i, j, k, sx, sz);
					if (sz == row) {
						// k / 3 is 0 or 1, the triangle that vertex k belongs to. The diagonal's
						// ends occur in both triangles, so an inner corner whose neighbours agree
						// collects six normals from its four cells: 2 + 2 + 1 + 1.
						sums[sx] += Vector3(face_normals[(j * cells + i) * 2 + size_t(k / 3)]);
					}
				}
			}
		}
		for (size_t c = 0; c < side; c++) {
			normals[row * side + c] = sums[c].normalized();
		}
	});

	// The lake's depth map needs only the height field: the workers make it while the mesh is handed over.
	start_shore_depth();

	// ptrw can copy shared storage, so it is called once here, before the workers write through
	// the pointers. Each cell fills its own six places, so no locking is needed.
	Vector3 *vertex_out = vertex_array.ptrw();
	Vector3 *normal_out = normal_array.ptrw();
	Color *color_out = color_array.ptrw();
	parallel_for(resolution, [&](int p_j) {
		const size_t j = size_t(p_j);
		size_t sx, sz;
		for (size_t i = 0; i < cells; i++) {
			for (int k = 0; k < 6; k++) {
				const size_t out = (j * cells + i) * 6 + size_t(k);
				vertex_out[out] = vertex_of(i, j, k, sx, sz);
				normal_out[out] = Vector3(normals[sz * side + sx]);
				color_out[out] = colors[sz * side + sx];
			}
		}
	});
	Array arrays;
	arrays.resize(Mesh::ARRAY_MAX);
	arrays[Mesh::ARRAY_VERTEX] = vertex_array;
	arrays[Mesh::ARRAY_NORMAL] = normal_array;
	arrays[Mesh::ARRAY_COLOR] = color_array;
	Ref<ArrayMesh> mesh;
	mesh.instantiate();
	mesh->add_surface_from_arrays(Mesh::PRIMITIVE_TRIANGLES, arrays);
	mesh->surface_set_material(0, surface_material);

	// Assigning empty vectors releases the memory, which clear would keep. The references corners,
	// heights and colors name these same vectors and are empty from here on.
	mesh_corners.values = std::vector<float>();
	mesh_corners.heights = std::vector<float>();
	mesh_corners.colors = std::vector<Color>();

	MeshInstance3D *instance = memnew(MeshInstance3D);
	instance->set_name("TerrainMesh");
	instance->set_mesh(mesh);
	add_child(instance);
	// Built from the mesh, so it must follow set_mesh; bodies then touch the same triangles that
	// are drawn.
	instance->create_trimesh_collision();
}

// Returns while the workers may still be filling the heights and colours; build_terrain collects
// them. The inputs stored here let it tell whether the result still fits.
void TerrainBuilder::start_mesh_corners() {
	// Neighbouring cells usually, but not always, land on the same floats, so every distinct corner is
	// evaluated once.
	MeshCorners &field = mesh_corners;
	// An earlier run may still be writing into these vectors, so it has to finish before they are
	// resized.
	field.rows.take();
	field.ground = height_field_inputs();
	field.resolution = grid_resolution;
	const float cell = terrain_size / float(grid_resolution);
	const float half = 0.5f * terrain_size;
	std::vector<float> &corners = field.values;
	corners.clear();
	for (int i = 0; i < grid_resolution; i++) {
		const float low = float(i) * cell - half;
		corners.push_back(low);
		corners.push_back(low + cell);
	}
	std::sort(corners.begin(), corners.end());
	// unique drops only equal values that stand side by side, hence the sort, which also serves
	// the binary search in build_terrain.
	corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
	const size_t side = corners.size();
	field.heights.assign(side * side, 0.0f);
	field.colors.assign(side * side, Color());
	const TerrainBuilder *ground = this;
	const float *values = corners.data();
	float *heights = field.heights.data();
	Color *colors = field.colors.data();
	// The lambda copies raw pointers because this function can return first. Until rows.take, the
	// vectors must not be resized and the builder must stay alive with its height settings
	// unchanged.
	field.rows.start(int64_t(side), 4, [ground, values, heights, colors, side](int64_t p_begin, int64_t p_end) {
		for (int64_t row = p_begin; row < p_end; row++) {
			const float z = values[row];
			for (size_t c = 0; c < side; c++) {
				const size_t k = size_t(row) * side + c;
				heights[k] = ground->height_at(values[c], z);
				colors[k] = ground->terrain_vertex_color(values[c], z, heights[k]);
			}
		}
	});
}

void TerrainBuilder::start_shore_depth() {
	// Normalised water depth under the lake's plane: 1 is 6 m or more, 0 is dry land or the waterline.
	const int width = SHORE_MAP_WIDTH;
	const int height = SHORE_MAP_HEIGHT;
	shore_depth_rows.take();
	shore_depth.assign(size_t(width) * size_t(height), 0.0f);
	float *depth = shore_depth.data();
	const TerrainBuilder *ground = this;
	shore_depth_rows.start(height, 16, [ground, depth, width, height](int64_t p_begin, int64_t p_end) {
		for (int64_t row = p_begin; row < p_end; row++) {
			// Samples sit at pixel centres, hence the 0.5. The rectangle, x from -300 to 69 and z
			// from -260 to 130.5, must match the plane and the shore_map values in
			// build_lake_surface.
			float z = -260.0f + 390.5f * (float(row) + 0.5f) / float(height);
			for (int j = 0; j < width; j++) {
				float x = -300.0f + 369.0f * (float(j) + 0.5f) / float(width);
				float value;
				// Below -224 on either axis the height field is not asked: low x counts as full
				// depth, and the low z strip is deep only where x is under -100.
				if (x < -224.0f) {
					value = 1.0f;
				} else if (z < -224.0f) {
					value = x < -100.0f ? 1.0f : 0.0f;
				} else {
					// Ground 3 below the water gives 0.5; ground above it gives a negative number,
					// clamped to 0.
					value = std::clamp((ground->water_level - ground->height_at(x, z)) / 6.0f, 0.0f, 1.0f);
				}
				depth[size_t(row) * size_t(width) + size_t(j)] = value;
			}
		}
	});
}

void TerrainBuilder::build_lake_surface() {
	Ref<Shader> shader = load_resource<Shader>("res://assets/water.gdshader");
	if (shader.is_null()) {
		return;
	}
	lake_material.instantiate();
	lake_material->set_shader(shader);

	Ref<PlaneMesh> plane;
	plane.instantiate();
	plane->set_size(Vector2(369.0f, 390.5f));
	plane->set_subdivide_width(256);
	plane->set_subdivide_depth(272);
	plane->set_material(lake_material);

	MeshInstance3D *lake = memnew(MeshInstance3D);
	lake->set_name("Lake");
	lake->set_mesh(plane);
	// PlaneMesh is centred on its origin, so this is the middle of the mapped rectangle: -300 +
	// 184.5 and -260 + 195.25.
	lake->set_position(Vector3(-115.5f, water_level, -64.75f));
	add_child(lake);

	// Normally build_terrain has started the map already; when it has not, the work begins here
	// and the take below waits for all of it.
	if (!shore_depth_rows.is_started()) {
		start_shore_depth();
	}
	shore_depth_rows.take();
	const int width = SHORE_MAP_WIDTH;
	const int height = SHORE_MAP_HEIGHT;
	Ref<Image> shore = Image::create_empty(width, height, false, Image::FORMAT_R8);
	for (int i = 0; i < height; i++) {
		for (int j = 0; j < width; j++) {
			// One byte a pixel keeps depth in steps of 6 / 255, about 0.024 units. Column is x and
			// row is z, as in start_shore_depth.
			shore->set_pixel(j, i, Color(shore_depth[size_t(i) * size_t(width) + size_t(j)], 0.0f, 0.0f, 1.0f));
		}
	}
	shore_depth = std::vector<float>();
	lake_material->set_shader_parameter("shore_map", ImageTexture::create_from_image(shore));
	lake_material->set_shader_parameter("shore_map_origin", Vector2(-300.0f, -260.0f));
	lake_material->set_shader_parameter("shore_map_size", Vector2(369.0f, 390.5f));
	// The same 6 that start_shore_depth divides by; the two must change together for stored values
	// to turn back into true depths.
	lake_material->set_shader_parameter("shore_map_depth", 6.0f);
}

} // namespace godot
