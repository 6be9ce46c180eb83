/*
 * Builds the rock, small rock, bush and crown meshes and checks their positions, normals and
 * colours against values worked out separately here. A built surface is a plain list of triangle
 * corners, so corner_points supplies the map from corner number to lattice point, and the other
 * checks lean on its order. arrays_of reads the surface, lattice_of folds its vertices back into a
 * grid of rings and points, and the tests then compare grid points with lattice directions and
 * with noise sampled afresh. The smooth shading tests use the same corner map on normals.
 */
#include "test_support.h"
#include "world/noise_meshes.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/fast_noise_lite.hpp>
#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <godot_cpp/variant/plane.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace godot;

namespace {

// Parallel arrays with one entry per triangle corner: index i in all three describes the same
// corner, and corners 3t to 3t + 2 make up triangle t.
struct MeshArrays {
	PackedVector3Array vertices;
	PackedVector3Array normals;
	PackedColorArray colors;
};

// A null mesh or one without a surface gives empty arrays instead of a crash, so callers check the
// sizes before they index.
MeshArrays arrays_of(const Ref<ArrayMesh> &p_mesh) {
	MeshArrays out;
	if (p_mesh.is_null() || p_mesh->get_surface_count() < 1) {
		return out;
	}
	Array arrays = p_mesh->surface_get_arrays(0);
	out.vertices = arrays[Mesh::ARRAY_VERTEX];
	out.normals = arrays[Mesh::ARRAY_NORMAL];
	out.colors = arrays[Mesh::ARRAY_COLOR];
	return out;
}

// The lattice point each triangle corner stands for: top cap (0,k) (1,k+1) (1,k); middle bands
// (r,k) (r,k+1) (r+1,k+1) and (r,k) (r+1,k+1) (r+1,k); bottom band (r,k) (r,k+1) (r+1,k+1).
std::vector<int> corner_points(int p_rings, int p_points) {
	std::vector<int> out;
	// Flattens ring and point into one index, ring by ring. With 12 points to a ring, (1, 1)
	// becomes 13.
	auto at = [&](int p_r, int p_k) { out.push_back(p_r * p_points + p_k); };
	// The loop ends one short because each step reaches to k + 1. The last column is a point of
	// its own at the full turn, so nothing wraps back to column 0 here.
	for (int k = 0; k < p_points - 1; k++) {
		at(0, k);
		at(1, k + 1);
		at(1, k);
	}
	// Each band joins ring r to ring r + 1, leaving the first and last gaps to the caps. With 7
	// rings r runs from 1 to 4, so the bands cover rings 1 to 5. Both triangles of a cell share
	// the diagonal from (r, k) to (r + 1, k + 1).
	for (int r = 1; r <= p_rings - 3; r++) {
		for (int k = 0; k < p_points - 1; k++) {
			at(r, k);
			at(r, k + 1);
			at(r + 1, k + 1);
			at(r, k);
			at(r + 1, k + 1);
			at(r + 1, k);
		}
	}
	for (int k = 0; k < p_points - 1; k++) {
		at(p_rings - 2, k);
		at(p_rings - 2, k + 1);
		at(p_rings - 1, k + 1);
	}
	return out;
}

// Unit direction of a lattice point: the ring sets the angle down from straight up, the point sets
// the turn around the vertical axis from +x. In a 7 by 12 lattice (3, 0) is at a quarter turn
// down, so (1, 0, 0) up to rounding. The angles are kept in double precision, so results may
// differ from the mesh in the last bits and need a tolerance.
Vector3 lattice_direction(int p_r, int p_k, int p_rings, int p_points) {
	const double theta = double(p_r) / double(p_rings - 1) * Math_PI;
	const double phi = double(p_k) / double(p_points - 1) * Math_TAU;
	return Vector3(float(std::sin(theta) * std::cos(phi)), float(std::cos(theta)), float(std::sin(theta) * std::sin(phi)));
}

// Noise type and fractal type are fixed here; the rest is passed in, so a test can rebuild a
// mesh's noise without going through the builder.
Ref<FastNoiseLite> noise(int p_seed, float p_frequency, int p_octaves, float p_gain, float p_lacunarity) {
	Ref<FastNoiseLite> n;
	n.instantiate();
	n->set_noise_type(FastNoiseLite::TYPE_SIMPLEX_SMOOTH);
	n->set_fractal_type(FastNoiseLite::FRACTAL_FBM);
	n->set_seed(p_seed);
	n->set_frequency(p_frequency);
	n->set_fractal_octaves(p_octaves);
	n->set_fractal_gain(p_gain);
	n->set_fractal_lacunarity(p_lacunarity);
	return n;
}

float at(const Ref<FastNoiseLite> &p_noise, const Vector3 &p_v) {
	return p_noise->get_noise_3d(p_v.x, p_v.y, p_v.z);
}

// rings and points must be those of the lattice that build produces, because corner_points is
// worked out from them and not from the mesh.
struct Builder {
	std::string name;
	int rings;
	int points;
	std::function<Ref<ArrayMesh>()> build;
};

// The order matters: the triangle counts in the first mesh test are matched to this list by index.
std::vector<Builder> builders() {
	return {
		{ "rock", 7, 12, [] { return build_rock_mesh(771, 0.4f, 0.64f, 0.3f, 2.0f); } },
		{ "small rock", 8, 13, [] { return build_small_rock_mesh(9812, 1.8f); } },
		{ "bush", 10, 15, [] { return build_bush_mesh(); } },
		{ "crown", 13, 20, [] { return build_crown_mesh(6100); } },
	};
}

// The corners gathered back into the R × P lattice; every use of a point must be the same vertex. The top
// pole's last copy and the bottom pole's first copy belong to no triangle.
struct Lattice {
	// Points per ring, and so the stride of the flat index in has and at.
	int points = 0;
	std::vector<Vector3> vertices;
	std::vector<bool> used;

	// False for a point that no corner used. at still returns a value there, the zero vector left
	// from resizing, so ask this first unless the point is known to be used.
	bool has(int p_r, int p_k) const { return used[size_t(p_r * points + p_k)]; }
	Vector3 at(int p_r, int p_k) const { return vertices[size_t(p_r * points + p_k)]; }
};

// The first corner to reach a lattice point stores its position, and later corners there are
// compared with it. A wrong corner order therefore shows up as a mismatch between corners that
// should meet.
Lattice lattice_of(const MeshArrays &p_arrays, int p_rings, int p_points, const std::string &p_what) {
	std::vector<int> corners = corner_points(p_rings, p_points);
	Lattice out;
	out.points = p_points;
	out.vertices.resize(size_t(p_rings * p_points));
	out.used.resize(out.vertices.size(), false);
	// Without the expected count the corner map means nothing. The grid goes back with its full
	// size but no point marked used, so later reads stay in range. ADD_FAILURE is used since a
	// fatal assertion cannot leave a function that returns a value.
	if (p_arrays.vertices.size() != int64_t(corners.size())) {
		ADD_FAILURE() << p_what << ": " << p_arrays.vertices.size() << " vertices";
		return out;
	}
	for (size_t i = 0; i < corners.size(); i++) {
		const size_t p = size_t(corners[i]);
		const Vector3 v = p_arrays.vertices[int64_t(i)];
		if (!out.used[p]) {
			out.vertices[p] = v;
			out.used[p] = true;
		} else {
			// Compared exactly, without tolerance: triangles that share a lattice point must carry
			// the same position to the bit, or cracks could open between them.
			EXPECT_EQ(out.vertices[p], v) << p_what << ": lattice point " << p << " at corner " << i;
		}
	}
	return out;
}

} // namespace

class NoiseMeshesTest : public GameTest {};

TEST_F(NoiseMeshesTest, EachBuilderGivesOneUnindexedSurfaceOfTheLatticeTriangles) {
	// Two caps of P - 1 triangles and R - 3 bands of 2(P - 1) add up to (P - 1)(2R - 4). For the 7
	// by 12 rock that is 11 × 10 = 110, hence 330 corners.
	const int triangles[] = { 110, 144, 224, 418 };
	std::vector<Builder> list = builders();
	for (size_t b = 0; b < list.size(); b++) {
		SCOPED_TRACE(list[b].name);
		Ref<ArrayMesh> mesh = list[b].build();
		ASSERT_TRUE(mesh.is_valid());
		ASSERT_EQ(mesh->get_surface_count(), 1);
		EXPECT_EQ((list[b].points - 1) * (2 * list[b].rings - 4), triangles[b]);
		EXPECT_EQ(mesh->surface_get_primitive_type(0), Mesh::PRIMITIVE_TRIANGLES);
		// An index length of 0 means the corners are written out in full, which corner_points
		// relies on when it pairs vertex i with corner i.
		EXPECT_EQ(mesh->surface_get_array_index_len(0), 0);
		EXPECT_TRUE(mesh->surface_get_material(0).is_null());
		MeshArrays arrays = arrays_of(mesh);
		EXPECT_EQ(arrays.vertices.size(), 3 * triangles[b]);
		EXPECT_EQ(arrays.normals.size(), 3 * triangles[b]);
		EXPECT_EQ(arrays.colors.size(), 3 * triangles[b]);
	}
}

TEST_F(NoiseMeshesTest, SameArgumentsGiveTheSameMeshAndSeedsDiffer) {
	// Exact equality of the three arrays, so a change in the last bit of a single normal or colour
	// counts as a different mesh.
	auto same = [](const Ref<ArrayMesh> &p_a, const Ref<ArrayMesh> &p_b) {
		MeshArrays a = arrays_of(p_a);
		MeshArrays b = arrays_of(p_b);
		return a.vertices == b.vertices && a.normals == b.normals && a.colors == b.colors;
	};
	for (const Builder &builder : builders()) {
		EXPECT_TRUE(same(builder.build(), builder.build())) << builder.name;
	}
	EXPECT_FALSE(same(build_rock_mesh(771, 0.4f, 0.64f, 0.3f, 2.0f), build_rock_mesh(772, 0.4f, 0.64f, 0.3f, 2.0f)));
	EXPECT_FALSE(same(build_small_rock_mesh(9812, 1.8f), build_small_rock_mesh(90812, 1.6f)));
	EXPECT_FALSE(same(build_crown_mesh(6100), build_crown_mesh(6137)));
}

TEST_F(NoiseMeshesTest, SurfaceIsClosedAtTheSeamAndThePoles) {
	// Differences come only from sin/cos of π and 2π rounded to single precision, moved through the noise.
	const float tolerance = 1e-5f;
	for (const Builder &builder : builders()) {
		SCOPED_TRACE(builder.name);
		const int rings = builder.rings;
		const int points = builder.points;
		Lattice grid = lattice_of(arrays_of(builder.build()), rings, points, builder.name);
		const Vector3 top = grid.at(0, 0);
		// The bottom pole is read at point 1 because its point 0 belongs to no triangle and would
		// read as the zero vector.
		const Vector3 bottom = grid.at(rings - 1, 1);
		for (int k = 0; k < points; k++) {
			if (grid.has(0, k)) {
				EXPECT_TRUE(grid.at(0, k).is_equal_approx(top)) << "top pole, point " << k;
			}
			if (grid.has(rings - 1, k)) {
				// Single precision π has a sine of about -8.7e-8, not 0, so the copies of the
				// bottom pole can lie a hair apart. The angle of the top pole is exactly 0.
				EXPECT_LT((grid.at(rings - 1, k) - bottom).length(), tolerance) << "bottom pole, point " << k;
			}
		}
		for (int r = 1; r < rings - 1; r++) {
			// Columns 0 and points - 1 are separate lattice points a full turn apart. Both must be
			// in use before their distance says anything about the seam.
			ASSERT_TRUE(grid.has(r, 0) && grid.has(r, points - 1));
			EXPECT_LT((grid.at(r, points - 1) - grid.at(r, 0)).length(), tolerance) << "seam, ring " << r;
		}
		// The poles lie on the vertical axis, the top one above the bottom one.
		EXPECT_LT(Vector2(top.x, top.z).length(), tolerance);
		EXPECT_LT(Vector2(bottom.x, bottom.z).length(), tolerance);
		EXPECT_GT(top.y, 0.0f);
		EXPECT_LT(bottom.y, 0.0f);
	}
}

TEST_F(NoiseMeshesTest, SmoothRockIsAFacetedEllipsoid) {
	struct Case {
		float radius;
		float height_scale;
	};
	for (Case c : { Case{ 0.4f, 0.64f }, Case{ 0.5f, 0.74f }, Case{ 2.0f, 1.0f } }) {
		SCOPED_TRACE(std::to_string(c.radius) + " x " + std::to_string(c.height_scale));
		// A roughness of 0 cancels the noise, so seed and frequency have no effect and the plain
		// ellipsoid is left: radius sideways, radius times height scale upwards.
		Lattice grid = lattice_of(arrays_of(build_rock_mesh(44071, c.radius, c.height_scale, 0.0f, 1.9f)), 7, 12, "rock");
		for (int r = 0; r < 7; r++) {
			for (int k = 0; k < 12; k++) {
				if (!grid.has(r, k)) {
					continue;
				}
				const Vector3 d = lattice_direction(r, k, 7, 12);
				const Vector3 expected(d.x * c.radius, d.y * c.radius * c.height_scale, d.z * c.radius);
				// The tolerance grows with the radius, as rounding errors do: 2e-5 for radius 2,
				// 4e-6 for 0.4.
				EXPECT_LT((grid.at(r, k) - expected).length(), 1e-5f * c.radius) << r << "," << k;
			}
		}
		// Half-height at the poles, radius on the equator (ring 3, point 0 on the x axis).
		EXPECT_NEAR(grid.at(0, 0).y, c.radius * c.height_scale, 1e-6f);
		EXPECT_NEAR(grid.at(6, 1).y, -c.radius * c.height_scale, 1e-6f);
		EXPECT_NEAR(grid.at(3, 0).x, c.radius, 1e-6f);
	}
}

TEST_F(NoiseMeshesTest, UnitRockSitsExactlyOnTheLattice) {
	// With roughness 0 and unit size every vertex is its lattice direction to the bit: the quotient in single
	// precision, its product with π or 2π in double precision rounded to single, then sinf and cosf.
	Lattice grid = lattice_of(arrays_of(build_rock_mesh(1, 1.0f, 1.0f, 0.0f, 1.0f)), 7, 12, "rock");
	for (int r = 0; r < 7; r++) {
		// The quotient is rounded to single precision before the multiplication, unlike in
		// lattice_direction. That order has to match the builder's, since the comparison below is
		// exact and another rounding could shift the last bit.
		const float theta = float(double(float(r) / 6.0f) * Math_PI);
		for (int k = 0; k < 12; k++) {
			const float phi = float(double(float(k) / 11.0f) * Math_TAU);
			const Vector3 d(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
			if (grid.has(r, k)) {
				EXPECT_EQ(grid.at(r, k), d) << r << "," << k;
			}
		}
	}
}

TEST_F(NoiseMeshesTest, VerticesFollowTheirNoiseSettings) {
	// A lattice point per builder against the noise made with the documented settings; a wrong seed,
	// frequency, octave count, gain or lacunarity moves it.
	const Vector3 up(0, 1, 0);
	// The equator's point 0 looks along +x, so the x coordinate there gives the radius without the
	// height scale; the top pole gives it with the height scale.
	const Vector3 east(1, 0, 0);
	{
		Ref<FastNoiseLite> n = noise(771, 2.0f, 3, 0.5f, 2.1f);
		Lattice grid = lattice_of(arrays_of(build_rock_mesh(771, 0.4f, 0.64f, 0.3f, 2.0f)), 7, 12, "rock");
		// Ring 3 of 7 is the equator. The noise value, weighted by the roughness 0.3, swells or
		// shrinks the radius 0.4 around a factor of 1.
		EXPECT_NEAR(grid.at(3, 0).x, (at(n, east) * 0.3f + 1.0f) * 0.4f, 1e-6f);
		EXPECT_NEAR(grid.at(0, 0).y, (at(n, up) * 0.3f + 1.0f) * 0.4f * 0.64f, 1e-6f);
	}
	{
		Ref<FastNoiseLite> n = noise(90812, 1.6f, 3, 0.5f, 2.1f);
		Lattice grid = lattice_of(arrays_of(build_small_rock_mesh(90812, 1.6f)), 8, 13, "small rock");
		// This builder takes just seed and frequency, so roughness 0.28, radius 0.5 and height
		// scale 0.8 are expected as its fixed values.
		EXPECT_NEAR(grid.at(0, 0).y, (at(n, up) * 0.28f + 1.0f) * 0.5f * 0.8f, 1e-6f);
	}
	{
		Ref<FastNoiseLite> shape = noise(8848, 1.6f, 3, 0.5f, 2.0f);
		// The tint has its own seed, frequency and octave count, and is sampled at 2.5 times the
		// direction where the shape uses 1.8, so the two are checked apart.
		Ref<FastNoiseLite> tint = noise(10082, 3.52f, 2, 0.5f, 2.0f);
		MeshArrays arrays = arrays_of(build_bush_mesh());
		Lattice grid = lattice_of(arrays, 10, 15, "bush");
		EXPECT_NEAR(grid.at(0, 0).y, (at(shape, up * 1.8f) * 0.32f + 1.0f) * 0.5f * 0.74f, 1e-6f);
		// The bottom pole is pulled in to 72 %.
		const float bottom = (at(shape, up * -1.8f) * 0.32f + 1.0f) * 0.5f * 0.72f;
		// The minus sign stands for the downward direction; the pull-in shortens the radius and
		// the height scale 0.74 then applies as it does at the top.
		EXPECT_NEAR(grid.at(9, 1).y, -bottom * 0.74f, 1e-6f);
		// Corner 0 is the top pole.
		const Color top = bush_tint_color(at(tint, up * 2.5f), 1.0f);
		EXPECT_TRUE(arrays.colors[0].is_equal_approx(top));
	}
	{
		Ref<FastNoiseLite> shape = noise(6137, 1.3f, 3, 0.52f, 2.0f);
		Ref<FastNoiseLite> tint = noise(6137 + 977, 3.64f, 2, 0.5f, 2.0f);
		MeshArrays arrays = arrays_of(build_crown_mesh(6137));
		Lattice grid = lattice_of(arrays, 13, 20, "crown");
		// Ring 6 of 13 is the equator. No radius factor follows, so the crown has unit size before
		// the noise moves it.
		EXPECT_NEAR(grid.at(6, 0).x, at(shape, east * 1.6f) * 0.34f + 1.0f, 1e-6f);
		EXPECT_NEAR(grid.at(0, 0).y, (at(shape, up * 1.6f) * 0.34f + 1.0f) * 0.86f, 1e-6f);
		EXPECT_TRUE(arrays.colors[0].is_equal_approx(crown_tint_color(at(tint, up * 2.4f))));
	}
	{
		// The largest seed: the tint seed wraps round to the bottom of the range.
		Ref<FastNoiseLite> tint = noise(std::numeric_limits<int32_t>::min() + 976, 3.64f, 2, 0.5f, 2.0f);
		// The tint seed is the mesh seed plus 977. From the largest 32-bit value the first step
		// lands on the smallest, and the other 976 count up from there.
		MeshArrays arrays = arrays_of(build_crown_mesh(std::numeric_limits<int32_t>::max()));
		ASSERT_GT(arrays.colors.size(), 0);
		EXPECT_TRUE(arrays.colors[0].is_equal_approx(crown_tint_color(at(tint, up * 2.4f))));
	}
}

TEST_F(NoiseMeshesTest, RocksAreFlatShadedInOneGrey) {
	for (const Ref<ArrayMesh> &mesh : { build_rock_mesh(51071, 0.5f, 0.74f, 0.32f, 1.8f), build_small_rock_mesh(9812, 1.8f) }) {
		MeshArrays arrays = arrays_of(mesh);
		ASSERT_GT(arrays.vertices.size(), 0);
		for (int64_t i = 0; i < arrays.vertices.size(); i++) {
			EXPECT_EQ(arrays.colors[i], Color(0.46f, 0.44f, 0.41f, 1.0f)) << i;
		}
		// Corners come in threes, and flat shading means that all three carry the normal of their
		// own triangle. Plane derives that normal from the corner order, so reversed winding would
		// fail here as well as a wrong normal.
		for (int64_t f = 0; f + 2 < arrays.vertices.size(); f += 3) {
			const Vector3 face = Plane(arrays.vertices[f], arrays.vertices[f + 1], arrays.vertices[f + 2]).normal;
			for (int64_t c = 0; c < 3; c++) {
				EXPECT_TRUE(arrays.normals[f + c].is_equal_approx(face)) << "triangle " << f / 3;
			}
		}
	}
}

TEST_F(NoiseMeshesTest, BushIsSmoothShaded) {
	MeshArrays arrays = arrays_of(build_bush_mesh());
	std::vector<int> corners = corner_points(10, 15);
	// The loop below indexes normals by corner, so it must not run on an empty or shorter array.
	ASSERT_EQ(arrays.normals.size(), int64_t(corners.size()));
	// One normal per lattice point, shared by all its triangles, and not the faces' own.
	std::vector<Vector3> normal_of(150);
	std::vector<bool> seen(150, false);
	int differs_from_face = 0;
	for (size_t i = 0; i < corners.size(); i++) {
		const size_t p = size_t(corners[i]);
		const Vector3 n = arrays.normals[int64_t(i)];
		EXPECT_NEAR(n.length(), 1.0f, 1e-5f);
		if (seen[p]) {
			EXPECT_EQ(normal_of[p], n) << "lattice point " << p;
		}
		normal_of[p] = n;
		seen[p] = true;
		// Steps back to the first corner of the triangle: corner 7 gives 6, and the face is built
		// from corners 6, 7 and 8.
		const size_t f = i - i % 3;
		const Vector3 face = Plane(arrays.vertices[int64_t(f)], arrays.vertices[int64_t(f + 1)], arrays.vertices[int64_t(f + 2)]).normal;
		differs_from_face += n.is_equal_approx(face) ? 0 : 1;
	}
	// The bush has 3 × 224 = 672 corners. Flat shading would leave this count at 0, while smooth
	// shading may still match the face normal at a few corners.
	EXPECT_GT(differs_from_face, 600);
}

TEST_F(NoiseMeshesTest, BushUndersideIsPulledInBelowTheCut) {
	struct Case {
		float dir_y;
		float factor;
	};
	// The factor stays 1 down to a height of -0.2, then falls evenly to 0.72 at -1. At -0.6,
	// halfway along that stretch, half of the 0.28 is gone, which leaves 0.86.
	const Case cases[] = {
		{ 1.0f, 1.0f },
		{ 0.0f, 1.0f },
		{ -0.19f, 1.0f },
		{ -0.2f, 1.0f },
		{ -0.6f, 0.86f },
		{ -1.0f, 0.72f },
	};
	for (const Case &c : cases) {
		EXPECT_NEAR(bush_underside_factor(c.dir_y), c.factor, 1e-6f) << c.dir_y;
	}
	// These two pin the cut itself: exactly 1 at -0.2, already below 1 a hundredth further down.
	EXPECT_EQ(bush_underside_factor(-0.2f), 1.0f);
	EXPECT_LT(bush_underside_factor(-0.21f), 1.0f);
}

TEST_F(NoiseMeshesTest, TintsStayWithinTheirColourBounds) {
	const Color bush_low(0.78f, 0.90f, 0.65f, 1.0f);
	const Color bush_high(1.15f, 1.20f, 0.78f, 1.0f);
	const Color crown_low(0.86f, 1.01f, 0.70f, 1.0f);
	const Color crown_high(1.14f, 1.16f, 0.74f, 1.0f);
	// Red, green and blue may stray past the bounds by 1e-6 for rounding, but alpha must be
	// exactly 1.
	auto within = [](const Color &p_c, const Color &p_low, const Color &p_high) {
		const float e = 1e-6f;
		return p_c.r >= p_low.r - e && p_c.r <= p_high.r + e && p_c.g >= p_low.g - e && p_c.g <= p_high.g + e && p_c.b >= p_low.b - e && p_c.b <= p_high.b + e && p_c.a == 1.0f;
	};
	// The values reach far beyond the usual noise range of about -1 to 1, so the tints have to be
	// limited and not merely scaled.
	for (float n : { -1e6f, -7.0f, -1.0f, -0.3f, 0.0f, 0.4f, 1.0f, 7.0f, 1e6f }) {
		for (float y : { -1.0f, -0.2f, 0.0f, 1.0f }) {
			EXPECT_TRUE(within(bush_tint_color(n, y), bush_low, bush_high)) << n << ", " << y;
		}
		EXPECT_TRUE(within(crown_tint_color(n), crown_low, crown_high)) << n;
	}
	// The bounds are reached, and from the right side.
	EXPECT_TRUE(bush_tint_color(-1e6f, 0.0f).is_equal_approx(bush_low));
	// At height 0 a strong enough noise value alone reaches either bound, low for negative and
	// high for positive.
	EXPECT_TRUE(bush_tint_color(1e6f, 0.0f).is_equal_approx(bush_high));
	EXPECT_TRUE(crown_tint_color(-1e6f).is_equal_approx(crown_low));
	EXPECT_TRUE(crown_tint_color(1e6f).is_equal_approx(crown_high));
	// Brighter on top for the same noise.
	EXPECT_GT(bush_tint_color(0.0f, 1.0f).g, bush_tint_color(0.0f, -1.0f).g);

	// The same bounds are now checked on colours read back from built meshes, where noise and
	// height come from the builder itself.
	MeshArrays bush = arrays_of(build_bush_mesh());
	for (int64_t i = 0; i < bush.colors.size(); i++) {
		EXPECT_TRUE(within(bush.colors[i], bush_low, bush_high)) << i;
	}
	for (int seed : { 6100, 6137, 6174 }) {
		MeshArrays crown = arrays_of(build_crown_mesh(seed));
		for (int64_t i = 0; i < crown.colors.size(); i++) {
			EXPECT_TRUE(within(crown.colors[i], crown_low, crown_high)) << seed << ": " << i;
		}
	}
}

TEST_F(NoiseMeshesTest, CrownNormalsAgreeAtTheSeamAndFaceOutwards) {
	for (int seed : { 6100, 6137, 6174 }) {
		SCOPED_TRACE(seed);
		MeshArrays arrays = arrays_of(build_crown_mesh(seed));
		std::vector<int> corners = corner_points(13, 20);
		ASSERT_EQ(arrays.normals.size(), int64_t(corners.size()));
		std::vector<Vector3> normal_of(13 * 20);
		std::vector<bool> seen(normal_of.size(), false);
		for (size_t i = 0; i < corners.size(); i++) {
			const size_t p = size_t(corners[i]);
			const Vector3 n = arrays.normals[int64_t(i)];
			if (seen[p]) {
				EXPECT_EQ(normal_of[p], n) << "lattice point " << p;
			}
			normal_of[p] = n;
			seen[p] = true;
			EXPECT_NEAR(n.length(), 1.0f, 1e-5f) << i;
			// The crown surrounds the origin, so a vertex position doubles as an outward
			// direction, and a positive dot product means the normal points away from the inside.
			EXPECT_GT(n.dot(arrays.vertices[int64_t(i)]), 0.0f) << "corner " << i;
		}
		// The poles are left out, as one copy of each has no normal stored. On the rings between,
		// columns 0 and 19 are the same place, and differing normals would show as a shading line
		// down the seam.
		for (int r = 1; r < 12; r++) {
			EXPECT_LT((normal_of[size_t(r * 20 + 19)] - normal_of[size_t(r * 20)]).length(), 1e-5f) << "ring " << r;
		}
		// The rings shrink to a point at the poles: the normal falls back to straight up and down.
		for (int k = 0; k < 19; k++) {
			EXPECT_TRUE(normal_of[size_t(k)].is_equal_approx(Vector3(0, 1, 0))) << k;
			// The top pole uses copies 0 to 18 and the bottom one 1 to 19, hence the shift by one:
			// with k = 0 this reads slot 241, not the unused 240.
			EXPECT_LT((normal_of[size_t(12 * 20 + k + 1)] - Vector3(0, -1, 0)).length(), 1e-5f) << k + 1;
		}
	}
}
