/*
 * Turns a sphere of unit directions into rocks, bushes and tree crowns by pushing each direction
 * out to a radius taken from seeded noise. The builders run the same path: lay out the lattice,
 * overwrite its directions with displaced points, then walk the triangle corners in a fixed order
 * and feed them to a SurfaceTool. They differ in shading: stones get flat faces, the bush gets
 * generated smooth normals, and the crown works out its own from lattice neighbours. The lattice
 * and the corner walk must be given the same ring and point counts, because they share only an
 * index formula.
 */
#include "world/noise_meshes.h"

#include <godot_cpp/classes/fast_noise_lite.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/surface_tool.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace godot {

namespace {

const Color ROCK_COLOR = Color(0.46f, 0.44f, 0.41f, 1.0f);

// SurfaceTool's smooth group -1: every triangle keeps its own face normal.
constexpr uint32_t FLAT_SMOOTH_GROUP = UINT32_MAX;

Ref<FastNoiseLite> make_noise(int p_seed, float p_frequency, int p_octaves, float p_lacunarity) {
	Ref<FastNoiseLite> noise;
	noise.instantiate();
	noise->set_noise_type(FastNoiseLite::TYPE_SIMPLEX_SMOOTH);
	noise->set_fractal_type(FastNoiseLite::FRACTAL_FBM);
	noise->set_seed(p_seed);
	noise->set_frequency(p_frequency);
	noise->set_fractal_octaves(p_octaves);
	noise->set_fractal_lacunarity(p_lacunarity);
	return noise;
}

// The fourth argument is the gain here but the lacunarity in the shorter overload, so adding or
// dropping an argument silently changes what the numbers mean. The shorter form leaves the gain at
// the FastNoiseLite default.
Ref<FastNoiseLite> make_noise(int p_seed, float p_frequency, int p_octaves, float p_gain, float p_lacunarity) {
	Ref<FastNoiseLite> noise = make_noise(p_seed, p_frequency, p_octaves, p_lacunarity);
	noise->set_fractal_gain(p_gain);
	return noise;
}

float sample(const Ref<FastNoiseLite> &p_noise, const Vector3 &p_at) {
	return p_noise->get_noise_3d(p_at.x, p_at.y, p_at.z);
}

// Unit directions of an R × P lattice, ring by ring from the top pole. The quotient is single precision and
// its product with π or 2π double precision, so every builder and every machine gets the same points.
std::vector<Vector3> sphere_lattice(int p_rings, int p_points) {
	// Both counts must be at least 2, since the quotients divide by the count less one. The last
	// point of a ring repeats the first at a full turn, so 12 points make 11 segments, and a pole
	// ring is p_points copies of nearly one point.
	std::vector<Vector3> dirs;
	dirs.reserve(size_t(p_rings) * size_t(p_points));
	for (int r = 0; r < p_rings; r++) {
		const float ring_q = float(r) / float(p_rings - 1);
		const float theta = float(double(ring_q) * Math_PI);
		const float sin_theta = std::sin(theta);
		const float cos_theta = std::cos(theta);
		for (int k = 0; k < p_points; k++) {
			const float point_q = float(k) / float(p_points - 1);
			const float phi = float(double(point_q) * Math_TAU);
			dirs.push_back(Vector3(sin_theta * std::cos(phi), cos_theta, sin_theta * std::sin(phi)));
		}
	}
	return dirs;
}

// Calls p_add with the lattice index of every triangle corner, in drawing order: top cap, middle bands,
// then the bottom band, whose second triangle would be degenerate at the pole.
template <class F>
void for_each_triangle_corner(int p_rings, int p_points, F p_add) {
	// A lattice of 7 rings by 12 points gives 11 cap triangles, 4 middle bands of 22 and 11 at the
	// bottom: 110 triangles, 330 corners. The corner order sets the winding, and with it the
	// visible side and the direction of generated normals.
	auto at = [p_points](int p_r, int p_k) { return p_r * p_points + p_k; };
	for (int k = 0; k < p_points - 1; k++) {
		p_add(at(0, k));
		p_add(at(1, k + 1));
		p_add(at(1, k));
	}
	for (int r = 1; r <= p_rings - 3; r++) {
		for (int k = 0; k < p_points - 1; k++) {
			p_add(at(r, k));
			p_add(at(r, k + 1));
			p_add(at(r + 1, k + 1));
			p_add(at(r, k));
			p_add(at(r + 1, k + 1));
			p_add(at(r + 1, k));
		}
	}
	const int r = p_rings - 2;
	for (int k = 0; k < p_points - 1; k++) {
		p_add(at(r, k));
		p_add(at(r, k + 1));
		p_add(at(r + 1, k + 1));
	}
}

Ref<ArrayMesh> build_stone(int p_seed, int p_rings, int p_points, float p_radius, float p_height_scale, float p_roughness, float p_frequency) {
	Ref<FastNoiseLite> noise = make_noise(p_seed, p_frequency, 3, 0.5f, 2.1f);
	std::vector<Vector3> verts = sphere_lattice(p_rings, p_points);
	for (Vector3 &v : verts) {
		const Vector3 d = v;
		// Noise is sampled by direction, not by index, so the doubled seam and pole points move
		// together and the surface stays closed. With noise 0.5, roughness 0.28 and radius 0.5
		// this gives 1.14 * 0.5 = 0.57.
		const float e = (sample(noise, d) * p_roughness + 1.0f) * p_radius;
		v = Vector3(d.x * e, d.y * e * p_height_scale, d.z * e);
	}

	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	// Smooth group and colour stick to the vertices added after them, so both are set before the
	// first corner.
	st->set_smooth_group(FLAT_SMOOTH_GROUP);
	st->set_color(ROCK_COLOR);
	for_each_triangle_corner(p_rings, p_points, [&](int p_i) { st->add_vertex(verts[size_t(p_i)]); });
	st->generate_normals(false);
	return st->commit();
}

} // namespace

float bush_underside_factor(float p_dir_y) {
	if (p_dir_y < -0.2f) {
		// Starts from 1 at -0.2, so there is no step in the surface, and falls to 1 - 0.8 * 0.35 =
		// 0.72 straight down.
		return 1.0f - (-p_dir_y - 0.2f) * 0.35f;
	}
	return 1.0f;
}

Color bush_tint_color(float p_tint_noise, float p_dir_y) {
	// Upward directions get a higher tint: with zero noise, t is 0.9 at the top, 0.55 at the side
	// and 0.2 underneath.
	const float t = std::clamp(p_tint_noise * 0.3f + 0.35f * p_dir_y + 0.55f, 0.0f, 1.0f);
	return Color(0.78f + 0.37f * t, 0.90f + 0.30f * t, 0.65f + 0.13f * t, 1.0f);
}

Color crown_tint_color(float p_tint_noise) {
	// Zero noise lands at t = 0.5, and the clamp takes hold once the noise passes about 0.64
	// either way.
	const float t = std::clamp(p_tint_noise * 0.78f + 0.5f, 0.0f, 1.0f);
	return Color(0.86f + 0.28f * t, 1.01f + 0.15f * t, 0.70f + 0.04f * t, 1.0f);
}

Ref<ArrayMesh> build_rock_mesh(int p_seed, float p_radius, float p_height_scale, float p_roughness, float p_frequency) {
	return build_stone(p_seed, 7, 12, p_radius, p_height_scale, p_roughness, p_frequency);
}

Ref<ArrayMesh> build_small_rock_mesh(int p_seed, float p_frequency) {
	return build_stone(p_seed, 8, 13, 0.5f, 0.8f, 0.28f, p_frequency);
}

Ref<ArrayMesh> build_bush_mesh() {
	const int rings = 10;
	const int points = 15;
	Ref<FastNoiseLite> shape = make_noise(8848, 1.6f, 3, 0.5f, 2.0f);
	Ref<FastNoiseLite> tint = make_noise(10082, 3.52f, 2, 2.0f);

	std::vector<Vector3> verts = sphere_lattice(rings, points);
	std::vector<Color> colors(verts.size());
	for (size_t i = 0; i < verts.size(); i++) {
		// A copy, because the slot is overwritten below while the tint still needs the undisplaced
		// direction.
		const Vector3 d = verts[i];
		float f = (sample(shape, d * 1.8f) * 0.32f + 1.0f) * 0.5f;
		f = f * bush_underside_factor(d.y);
		verts[i] = Vector3(d.x * f, d.y * f * 0.74f, d.z * f);
		colors[i] = bush_tint_color(sample(tint, d * 2.5f), d.y);
	}

	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	for_each_triangle_corner(rings, points, [&](int p_i) {
		st->set_color(colors[size_t(p_i)]);
		st->add_vertex(verts[size_t(p_i)]);
	});
	// No smooth group was set, so the default one applies and corners at the same position share
	// an averaged normal.
	st->generate_normals(false);
	return st->commit();
}

Ref<ArrayMesh> build_crown_mesh(int p_seed) {
	const int rings = 13;
	const int points = 20;
	Ref<FastNoiseLite> shape = make_noise(p_seed, 1.3f, 3, 0.52f, 2.0f);
	// The tint seed wraps at the top of the int range instead of overflowing.
	Ref<FastNoiseLite> tint = make_noise(int(uint32_t(p_seed) + 977u), 3.64f, 2, 2.0f);

	std::vector<Vector3> verts = sphere_lattice(rings, points);
	std::vector<Color> colors(verts.size());
	for (size_t i = 0; i < verts.size(); i++) {
		const Vector3 d = verts[i];
		const float l = sample(shape, d * 1.6f) * 0.34f + 1.0f;
		verts[i] = Vector3(d.x * l, d.y * l * 0.86f, d.z * l);
		colors[i] = crown_tint_color(sample(tint, d * 2.4f));
	}

	// The seam points take the same neighbours on both sides, so the seam shades as one surface.
	auto vert = [&](int p_r, int p_k) { return verts[size_t(p_r * points + p_k)]; };
	std::vector<Vector3> normals(verts.size());
	for (int r = 0; r < rings; r++) {
		const int prev = std::max(r - 1, 0);
		const int next = std::min(r + 1, rings - 1);
		for (int k = 0; k < points; k++) {
			Vector3 along;
			if (k == 0 || k == points - 1) {
				// Columns 0 and 19 are the same place, so the neighbours across the seam are
				// columns 1 and 18; using the twin column would give a step of almost zero length.
				along = vert(r, 1) - vert(r, points - 2);
			} else {
				along = vert(r, k + 1) - vert(r, k - 1);
			}
			const Vector3 across = vert(next, k) - vert(prev, k);
			// Along the ring crossed with down the rings points outward; swapping the operands
			// would turn the crown's normals inside out.
			Vector3 n = along.cross(across);
			if (n.length_squared() < 1e-12f) {
				// At the poles the ring has shrunk to a point: its direction is straight up or down.
				const Vector3 v = vert(r, k);
				n = v.length_squared() > 1e-9f ? v : Vector3(0, 1, 0);
			}
			normals[size_t(r * points + k)] = n.normalized();
		}
	}

	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	for_each_triangle_corner(rings, points, [&](int p_i) {
		// Colour and normal apply to the next vertex added, so both come before add_vertex.
		st->set_color(colors[size_t(p_i)]);
		st->set_normal(normals[size_t(p_i)]);
		st->add_vertex(verts[size_t(p_i)]);
	});
	return st->commit();
}

} // namespace godot
