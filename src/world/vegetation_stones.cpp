/*
 * Scatters stones over the terrain: random spots are tested against pads, paths, bridges, water
 * and slope, and those that pass join a named instance batch, some with a collision sphere.
 * make_stone_resources has to run before the placing steps, because boulders and reefs hand their
 * mesh and batch to the terrain as soon as they are placed, while rocks, pebbles and scree stay in
 * their batches. Those three draw from main_rng, so one extra or missing draw moves what follows
 * on that generator. Boulders and reefs start from their own seeds. The reef step also leaves its
 * spray records and bounding spheres in the shared stones state.
 */
#include "world/vegetation_scatter.h"

#include "kit/collision.h"
#include "kit/random.h"
#include "world/noise_meshes.h"
#include "world/scatter_materials.h"
#include "world/scatter_picks.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/fast_noise_lite.hpp>
#include <godot_cpp/classes/gpu_particles3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/surface_tool.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace godot {

using namespace scatter_picks;

namespace {

// The basis stays identity because a sphere is the same at any rotation, so the stone's yaw and
// tilt need not reach its body.
void add_sphere_body(Node *p_parent, const Vector3 &p_origin, float p_radius) {
	add_static_body(p_parent, Transform3D(Basis(), p_origin), sphere_shape(p_radius));
}

void set_rock_material(const Ref<ArrayMesh> &p_mesh) {
	if (p_mesh.is_valid()) {
		p_mesh->surface_set_material(0, make_rock_material());
	}
}

// The big reef: a noise-dented blob on the 8 × 14 sphere lattice, flat shaded.
Ref<ArrayMesh> build_reef_blob_mesh() {
	// The last column repeats the first, since k = 13 gives a full turn, and that closes the seam
	// without wrapping indices. Rings 0 and 7 each shrink to a single pole point, because
	// sin(theta) is about zero there.
	constexpr int RINGS = 8;
	constexpr int POINTS = 14;
	Ref<FastNoiseLite> noise;
	noise.instantiate();
	noise->set_noise_type(FastNoiseLite::TYPE_SIMPLEX_SMOOTH);
	noise->set_seed(33071);
	noise->set_frequency(1.35f);
	noise->set_fractal_type(FastNoiseLite::FRACTAL_FBM);
	noise->set_fractal_octaves(3);
	noise->set_fractal_gain(0.5f);
	noise->set_fractal_lacunarity(2.1f);

	Vector3 v[RINGS][POINTS];
	for (int r = 0; r < RINGS; r++) {
		const float theta = static_cast<float>(Math_PI * static_cast<double>(static_cast<float>(r) / static_cast<float>(RINGS - 1)));
		for (int k = 0; k < POINTS; k++) {
			const float phi = static_cast<float>(Math_TAU * static_cast<double>(static_cast<float>(k) / static_cast<float>(POINTS - 1)));
			const Vector3 d(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
			const float n = noise->get_noise_3d(d.x, d.y, d.z);
			// The radius is 0.5 where the noise is 0, 0.35 at noise -1 and 0.65 at noise 1.
			// Sampling the noise by direction rather than by lattice index gives the seam columns
			// and pole points matching radii, so the surface stays closed.
			const float f = (0.3f * n + 1.0f) * 0.5f;
			v[r][k] = Vector3(d.x * f, d.y * f * 0.78f, d.z * f);
		}
	}

	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	// The largest 32-bit value is SurfaceTool's mark for flat shading: generate_normals then gives
	// each triangle its own normal. Group and colour apply to the vertices added after them, so
	// both must be set before the first triangle.
	st->set_smooth_group(UINT32_MAX);
	st->set_color(Color(0.46f, 0.44f, 0.41f, 1.0f));
	auto triangle = [&st](const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c) {
		st->add_vertex(p_a);
		st->add_vertex(p_b);
		st->add_vertex(p_c);
	};
	// Bands touching a pole need one triangle per column, as the second would have no area. The
	// five bands between take two, which makes 13 + 5 · 26 + 13 = 156 triangles.
	for (int k = 0; k < POINTS - 1; k++) {
		triangle(v[0][k], v[1][k + 1], v[1][k]);
	}
	for (int r = 1; r <= RINGS - 3; r++) {
		for (int k = 0; k < POINTS - 1; k++) {
			triangle(v[r][k], v[r][k + 1], v[r + 1][k + 1]);
			triangle(v[r][k], v[r + 1][k + 1], v[r + 1][k]);
		}
	}
	for (int k = 0; k < POINTS - 1; k++) {
		const int r = RINGS - 2;
		triangle(v[r][k], v[r][k + 1], v[r + 1][k + 1]);
	}
	st->generate_normals();
	Ref<ArrayMesh> mesh = st->commit();
	set_rock_material(mesh);
	return mesh;
}

// The last five arguments are all floats, so two swapped values still compile. Check their order
// against the assignments below when tuning a spray.
SprayParams spray_params(int32_t p_amount, float p_speed, float p_size, float p_fade_end, float p_spread, float p_damping) {
	SprayParams params;
	params.amount = p_amount;
	params.speed = p_speed;
	params.size = p_size;
	params.fade_end = p_fade_end;
	params.spread = p_spread;
	params.damping = p_damping;
	return params;
}

void add_spray(Node3D *p_root, const Vector3 &p_position, const Ref<Mesh> &p_quad, const SprayParams &p_params, float p_extent) {
	GPUParticles3D *spray = make_spray_particles(p_position, p_quad, p_params, p_extent);
	if (spray != nullptr && p_root != nullptr) {
		p_root->add_child(spray);
	}
}

// A section that found no spot leaves its batch empty, and the terrain then gets no layer for it.
void add_layer_if_any(Node *p_parent, const char *p_name, const ScatterLayer &p_layer) {
	if (!p_layer.batch.empty()) {
		add_instance_layer(p_parent, String(p_name), p_layer.mesh, p_layer.batch);
	}
}

} // namespace

// Fills only the mesh half of each layer; the batches are filled later under the same names. A
// name changed here but not in its placing step would create a second layer there, with instances
// but no mesh. Rocks and scree share one mesh and differ in scale, colour and ground.
void VegetationScatter::make_stone_resources() {
	Ref<ArrayMesh> rock = build_rock_mesh(771, 0.4f, 0.64f, 0.3f, 2.0f);
	set_rock_material(rock);
	layer("Rocks").mesh = rock;
	layer("Scree").mesh = rock;

	Ref<SphereMesh> pebble;
	pebble.instantiate();
	pebble->set_radius(0.1f);
	pebble->set_height(0.07f);
	pebble->set_radial_segments(6);
	pebble->set_rings(2);
	pebble->set_material(make_vertex_color_material(Color(0.0f, 0.0f, 0.0f, 1.0f)));
	layer("Pebbles").mesh = pebble;

	Ref<ArrayMesh> boulder = build_small_rock_mesh(90812, 1.6f);
	set_rock_material(boulder);
	layer("Boulders").mesh = boulder;

	Ref<ArrayMesh> reef = build_rock_mesh(51071, 0.5f, 0.74f, 0.32f, 1.8f);
	set_rock_material(reef);
	layer("ShoreReefs").mesh = reef;

	Ref<ArrayMesh> companion = build_rock_mesh(44071, 0.5f, 0.72f, 0.34f, 1.9f);
	set_rock_material(companion);
	layer("DeepReefCompanions").mesh = companion;
}

void VegetationScatter::place_rocks() {
	TerrainBuilder &t = *terrain;
	const float water = t.water_level;
	const float bound = scatter_bound(t.terrain_size);

	// Every third rock is tried on a ring just outside the lake's edge.
	static const LobeRule ROCK_SHORE = { { 1.03f, 1.03f, 1.03f }, { 0.27f, 0.27f, 0.27f }, 1.03f, 0.27f, 18.0f, 13.0f };
	InstanceBatch &rocks = layer("Rocks").batch;
	// Two limits end the loop: 320 rocks placed, or 1500 tries where the terrain offers few spots.
	// How many draws main_rng has given by then depends on the terrain, so a change of ground also
	// moves the pebbles and scree.
	for (int attempt = 0; attempt < 1500 && rocks.size() < 320; attempt++) {
		const Vector2 p = attempt % 3 == 0 ? lobe_pick(main_rng, ROCK_SHORE) : uniform_pick(main_rng, bound);
		const float x = p.x;
		const float z = p.y;
		if (std::fabs(x) > bound || std::fabs(z) > bound) {
			continue;
		}
		if (distance(x, z, t.spawn_pad_center) < 3.0f || distance(x, z, t.disc_pad_center) < 9.5f || t.is_in_flat_rect(x, z)) {
			continue;
		}
		if (t.distance_to_path(x, z) < 1.2f || t.is_near_bridge(x, z) || TerrainBuilder::stream_distance(x, z).distance < 4.8f) {
			continue;
		}
		const float h = t.height_at(x, z);
		if (h < water + 0.12f) {
			continue;
		}
		// Scale, shade, tilt and yaw are drawn only for a spot that passed, so a rejected try
		// costs no more than its position draws. Loosening a test therefore changes the rocks that
		// come after it too.
		const float s = 0.5f + 1.4f * rand_unit(main_rng);
		const float g = 0.42f + 0.16f * rand_unit(main_rng);
		const float tilt = 0.3f * rand_unit(main_rng) - 0.15f;
		const float yaw = 6.2831f * rand_unit(main_rng);
		const Vector3 origin(x, h + 0.12f * s, z);
		add_instance_tilted(rocks, origin, Color(g + 0.03f, g, g - 0.02f, 1.0f), yaw, tilt, s);
		add_sphere_body(terrain, origin, 0.34f * s);
	}

	static const LobeRule PEBBLE_SHORE = { { 0.96f, 0.96f, 0.96f }, { 0.38f, 0.38f, 0.38f }, 0.96f, 0.38f, 18.0f, 13.0f };
	InstanceBatch &pebbles = layer("Pebbles").batch;
	for (int attempt = 0; attempt < 3200 && pebbles.size() < 750; attempt++) {
		const Vector2 p = lobe_pick(main_rng, PEBBLE_SHORE);
		const float x = p.x;
		const float z = p.y;
		if (std::fabs(x) > bound || std::fabs(z) > bound) {
			continue;
		}
		const float h = t.height_at(x, z);
		if (h < water + 0.04f || h > water + 0.7f || t.distance_to_path(x, z) < 0.9f || t.is_near_bridge(x, z)) {
			continue;
		}
		if (distance(x, z, t.disc_pad_center) < 9.5f || distance(x, z, t.spawn_pad_center) < 3.0f) {
			continue;
		}
		const float s = 0.5f + 0.9f * rand_unit(main_rng);
		// Drawn before the colour is chosen, although only the grey pebbles use it. Both outcomes
		// thus take the same number of draws, and changing the 0.6 share recolours pebbles without
		// moving them.
		const float grey = rand_unit(main_rng);
		Color color(0.44f, 0.37f, 0.29f, 1.0f);
		if (rand_unit(main_rng) < 0.6f) {
			const float g = 0.3f + 0.14f * grey;
			color = Color(g + 0.04f, g, g - 0.02f, 1.0f);
		}
		const float yaw = 6.2831f * rand_unit(main_rng);
		// The mesh is 0.07 high, so its lower half measures 0.035 · s. Lifting it by just 0.02 · s
		// leaves the pebble slightly sunk: at s = 1 its underside is 0.015 below the ground.
		add_instance(pebbles, Vector3(x, h + 0.02f * s, z), color, yaw, s);
	}

	InstanceBatch &scree = layer("Scree").batch;
	for (int attempt = 0; attempt < 4500 && scree.size() < 660; attempt++) {
		const Vector2 p = uniform_pick(main_rng, bound);
		const float x = p.x;
		const float z = p.y;
		// Scree wants steep ground, between 0.62 and 1.6, where boulders stop at 0.55, so the two
		// never share a spot. The stones are small and get no collision body.
		const float slope = t.slope_at(x, z);
		if (slope < 0.62f || slope > 1.6f) {
			continue;
		}
		if (distance(x, z, t.spawn_pad_center) < 4.0f || distance(x, z, t.disc_pad_center) < 12.0f || t.distance_to_path(x, z) < 1.5f || t.is_near_bridge(x, z)) {
			continue;
		}
		const float h = t.height_at(x, z);
		if (h < water + 0.25f) {
			continue;
		}
		const float s = 0.18f + 0.37f * rand_unit(main_rng);
		const float g = 0.4f + 0.15f * rand_unit(main_rng);
		const float tilt = 0.4f * rand_unit(main_rng) - 0.2f;
		const float yaw = 6.2831f * rand_unit(main_rng);
		add_instance_tilted(scree, Vector3(x, h + 0.08f * s, z), Color(g + 0.03f, g, g - 0.03f, 1.0f), yaw, tilt, s);
	}
}

void VegetationScatter::place_boulders() {
	TerrainBuilder &t = *terrain;
	const float water = t.water_level;
	const float bound = scatter_bound(t.terrain_size);

	// Reseeding cuts boulders off from all earlier draws: changing trees or rocks leaves their
	// sequence of candidates alone.
	section_rng.seed(20260424);
	ScatterLayer &boulders = layer("Boulders");
	for (int attempt = 0; attempt < 8600 && boulders.batch.size() < 72; attempt++) {
		const Vector2 p = uniform_pick(section_rng, bound);
		const float x = p.x;
		const float z = p.y;
		if (t.is_in_flat_rect(x, z) || distance(x, z, t.spawn_pad_center) < 6.0f || distance(x, z, t.disc_pad_center) < 14.0f) {
			continue;
		}
		if (t.distance_to_path(x, z) < 2.2f || t.is_near_bridge(x, z) || TerrainBuilder::stream_distance(x, z).distance < 5.0f) {
			continue;
		}
		const float h = t.height_at(x, z);
		if (h < water + 0.3f || t.slope_at(x, z) > 0.55f) {
			continue;
		}
		const float s = 0.8f + 1.4f * rand_unit(section_rng);
		// Sunk by a fifth to three tenths of its height, so it looks bedded in.
		const float sink = 0.2f + 0.1f * rand_unit(section_rng);
		const float g = 0.3f + 0.12f * rand_unit(section_rng);
		// The origin is the centre of a stone taken as 0.85 · s high. At s = 1 and sink = 0.2 it
		// lies 0.425 - 0.17 = 0.255 above the ground, at sink = 0.3 only 0.17. The body shares
		// this origin, so it sinks along with the stone.
		const Vector3 origin(x, h + 0.425f * s - 0.85f * s * sink, z);
		const float tilt = 0.3f * rand_unit(section_rng) - 0.15f;
		const float yaw = 6.2831f * rand_unit(section_rng);
		add_instance_tilted(boulders.batch, origin, Color(g + 0.02f, g, g - 0.03f, 1.0f), yaw, tilt, s);
		add_sphere_body(terrain, origin, 0.42f * s);
	}
	add_layer_if_any(terrain, "Boulders", boulders);
}

void VegetationScatter::place_reefs() {
	TerrainBuilder &t = *terrain;
	const float water = t.water_level;
	const float bound = scatter_bound(t.terrain_size);

	// Both lists are appended to below, so a second call without this would keep the old reefs and
	// double their sprays.
	stones.sprays.clear();
	stones.reef_spheres.clear();
	{
		std::mt19937 reef_rng(771024);
		ScatterLayer &reefs = layer("ShoreReefs");
		std::vector<Vector2> placed;
		for (int attempt = 0; attempt < 40000 && reefs.batch.size() < 32; attempt++) {
			const Vector2 p = uniform_pick(reef_rng, bound);
			const float x = p.x;
			const float z = p.y;
			if (t.is_in_flat_rect(x, z) || t.is_near_bridge(x, z) || t.distance_to_path(x, z) < 1.0f || !t.is_in_lake(x, z, 7.0f)) {
				continue;
			}
			const float h = t.height_at(x, z);
			if (h < water - 0.85f || h > water + 0.12f) {
				continue;
			}
			const float s = 0.55f + 0.9f * rand_unit(reef_rng);
			const float e = 0.37f * s;
			const float sink = (0.28f + 0.18f * rand_unit(reef_rng)) * (2.0f * e);
			// Here e is half the rock's height. At s = 1 with the least sink, 0.74 · 0.72 = 0.53
			// stands above the ground, so ground 0.3 under water leaves a top 0.23 above it, which
			// passes. Even the largest rock reaches only about 0.77, so ground deeper than about
			// 0.65 fails the next test.
			const float y = h + e - sink;
			// The top must break the surface, but only just.
			const float top = y + e - water;
			if (top < 0.12f || top > 0.75f) {
				continue;
			}
			// Crowding is tested before colour, tilt and yaw are drawn, but after scale and sink,
			// so a crowded spot still uses up those two. The list holds 32 reefs at most, which
			// keeps the plain scan cheap.
			bool crowded = false;
			for (const Vector2 &other : placed) {
				if (distance(x, z, other) < 2.6f) {
					crowded = true;
					break;
				}
			}
			if (crowded) {
				continue;
			}
			const float g = 0.22f + 0.12f * rand_unit(reef_rng);
			const float tilt = 0.24f * rand_unit(reef_rng) - 0.12f;
			const float yaw = 6.2831f * rand_unit(reef_rng);
			const Vector3 origin(x, y, z);
			add_instance_tilted(reefs.batch, origin, Color(g + 0.01f, g + 0.02f, g + 0.05f, 1.0f), yaw, tilt, s);
			placed.push_back(Vector2(x, z));
			StoneScatterState::SprayRecord record;
			record.position = Vector3(x, water - 0.06f, z);
			record.extent = 0.5f * s;
			stones.sprays.push_back(record);
			stones.reef_spheres.push_back({ origin, 0.5f * s });
			add_sphere_body(terrain, origin, 0.44f * s);
		}
		add_layer_if_any(terrain, "ShoreReefs", reefs);
	}

	Ref<Texture2D> dot = make_soft_dot_texture();
	Ref<Mesh> quad = make_billboard_quad(dot);
	// The root is made even when no shore reef was placed, because the sprays of the deep reefs
	// hang under it as well. Once added, it belongs to the terrain, and stones.spray_root is only
	// a borrowed pointer.
	Node3D *spray_root = memnew(Node3D);
	spray_root->set_name("ShoreSpray");
	terrain->add_child(spray_root);
	stones.spray_root = spray_root;
	const SprayParams shore_spray = spray_params(22, 0.72f, 0.8f, 0.26f, 56.0f, 2.6f);
	for (const StoneScatterState::SprayRecord &record : stones.sprays) {
		add_spray(spray_root, record.position, quad, shore_spray, record.extent);
	}

	// The big reef stands at the deepest water found on rings around its nominal spot.
	section_rng.seed(880417);
	float reef_x = -14.0f;
	float reef_z = 58.0f;
	// Ring 0 has radius 0 and tests the nominal spot itself; the outermost ring lies 14.4 away.
	// The strict comparison keeps the first of equally deep points, so on a level bed the reef
	// stays at its nominal spot. The search takes no random draws.
	float best_depth = -1.0f;
	for (int i = 0; i < 10; i++) {
		const float radius = 1.6f * static_cast<float>(i);
		for (int j = 0; j < 10; j++) {
			const float angle = static_cast<float>(Math_TAU * static_cast<double>(static_cast<float>(j) / 10.0f));
			const float x = -14.0f + std::cos(angle) * radius;
			const float z = 58.0f + std::sin(angle) * radius;
			const float depth = water - t.height_at(x, z);
			if (depth > best_depth) {
				best_depth = depth;
				reef_x = x;
				reef_z = z;
			}
		}
	}
	char line[160];
	std::snprintf(line, sizeof(line), "[TerrainBuilder] 深水巨礁落点 (%.1f, %.1f)，水深 %.2f m", static_cast<double>(reef_x), static_cast<double>(reef_z), static_cast<double>(best_depth));
	UtilityFunctions::print(String::utf8(line));
	// Water this shallow gets neither the big reef nor its companions, which are placed relative
	// to it. The shore reefs and their sprays are already in the scene by now.
	if (best_depth <= 0.9f) {
		return;
	}

	ScatterLayer &deep = layer("DeepReef");
	deep.mesh = build_reef_blob_mesh();
	const float tilt = 0.2f * rand_unit(section_rng) - 0.1f;
	const float yaw = 6.2831f * rand_unit(section_rng);
	// At zero noise the blob's top is 0.5 · 0.78 = 0.39 above its centre, and scaled by 2.9 that
	// is 1.131. Subtracting it puts the top about 1.3 above the water, whatever the depth. If the
	// scale changes, 1.131 and the radius 1.45, half of 2.9, must change too.
	const Vector3 reef_origin(reef_x, water + 1.3f - 1.131f, reef_z);
	add_instance_tilted(deep.batch, reef_origin, Color(0.2f, 0.21f, 0.23f, 1.0f), yaw, tilt, 2.9f);
	stones.reef_spheres.push_back({ reef_origin, 1.45f });
	add_layer_if_any(terrain, "DeepReef", deep);
	add_spray(spray_root, Vector3(reef_x, water - 0.1f, reef_z), quad, spray_params(900, 2.35f, 3.2f, 0.62f, 52.0f, 0.85f), 1.45f);

	ScatterLayer &companions = layer("DeepReefCompanions");
	const SprayParams companion_spray = spray_params(90, 1.45f, 1.7f, 0.42f, 62.0f, 1.25f);
	for (int i = 0; i < 2; i++) {
		const float angle = 6.2831f * rand_unit(section_rng);
		const float reach = 3.2f + 1.8f * rand_unit(section_rng);
		const float x = reef_x + reach * std::cos(angle);
		const float z = reef_z + reach * std::sin(angle);
		if (water - t.height_at(x, z) < 0.45f) {
			continue;
		}
		// A companion rejected for shallow water has used only its angle and reach, so the next
		// one continues from there. For one that stands, s = 1.25 takes 0.45 off a lift of 0.3 to
		// 0.55, putting the origin between 0.15 below the water and 0.1 above.
		const float s = 1.15f + 0.4f * rand_unit(section_rng);
		// Measured from the water, not the ground, so every companion shows the same amount above it.
		const Vector3 origin(x, water + 0.3f + 0.25f * rand_unit(section_rng) - 0.36f * s, z);
		const float companion_tilt = 0.28f * rand_unit(section_rng) - 0.14f;
		const float companion_yaw = 6.2831f * rand_unit(section_rng);
		add_instance_tilted(companions.batch, origin, Color(0.22f, 0.23f, 0.25f, 1.0f), companion_yaw, companion_tilt, s);
		stones.reef_spheres.push_back({ origin, 0.5f * s });
		add_spray(spray_root, Vector3(x, water - 0.08f, z), quad, companion_spray, 0.5f * s);
	}
	add_layer_if_any(terrain, "DeepReefCompanions", companions);
}

} // namespace godot
