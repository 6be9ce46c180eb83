/*
 * Builds cylinder, torus, sphere and capsule meshes from tables of parameters, reads back their
 * vertex arrays and compares them with geometry worked out from the same parameters. The shape
 * tests first assert the array sizes or check that the arrays agree in length, and then walk the
 * vertices by index. The shared helpers check winding, normals and distance from the Y axis, and
 * the caller decides how many degenerate triangles are right for its shape. Further tests set
 * properties by name and read them back through typed getters, check which values are refused, and
 * cover a 2D gradient texture and a camera's blur attributes.
 */
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/camera_attributes_practical.hpp>
#include <godot_cpp/classes/capsule_mesh.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/gradient_texture2d.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <standin/harness.hpp>

#include "test_util.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace godot;
using namespace test_util;

namespace {

// The engine's front faces are clockwise seen from the front, so a triangle's visible side is
// (a - c) x (a - b). Every non-degenerate triangle must show that side where its vertex normals point;
// with p_outward also away from the origin (for shapes that are convex about it). Returns the number of
// degenerate triangles.
int check_facing(const MeshArrays &p_arrays, const std::string &p_what, bool p_outward) {
	int degenerate = 0;
	// EXPECT rather than ASSERT, because GoogleTest's fatal assertions only compile in functions
	// returning void. The loop below copes with a bad count: its bound t + 2 < size ignores an
	// incomplete last triple.
	EXPECT_EQ(p_arrays.indices.size() % 3, 0) << p_what;
	for (int64_t t = 0; t + 2 < p_arrays.indices.size(); t += 3) {
		const int32_t ia = p_arrays.indices[t];
		const int32_t ib = p_arrays.indices[t + 1];
		const int32_t ic = p_arrays.indices[t + 2];
		const int64_t count = p_arrays.vertices.size();
		// Checked before any vertex is read, so a bad index becomes a test failure instead of an
		// out-of-range access. Such a triangle is not counted as degenerate.
		if (ia < 0 || ib < 0 || ic < 0 || ia >= count || ib >= count || ic >= count) {
			ADD_FAILURE() << p_what << ": triangle " << t / 3 << " indexes past the vertices";
			continue;
		}
		const Vector3 a = p_arrays.vertices[ia];
		const Vector3 b = p_arrays.vertices[ib];
		const Vector3 c = p_arrays.vertices[ic];
		// Example: a = (0,0,0), b = (0,1,0), c = (1,0,0) runs clockwise seen from +Z, and (-1,0,0)
		// x (0,-1,0) = (0,0,1) points at that viewer.
		const Vector3 cross = (a - c).cross(a - b);
		// The length is twice the triangle's area. A triangle without area has no direction to
		// test, so it is counted for the caller to compare with the number its shape should have.
		if (cross.length() < 1e-9f) {
			degenerate++;
			continue;
		}
		const Vector3 n = cross.normalized();
		// The centroid stands in for the outward direction, which holds only when the origin is
		// inside a convex shape. A torus must pass false, since the inner half of its tube faces
		// the axis.
		if (p_outward) {
			EXPECT_GT(n.dot((a + b + c) / 3.0f), 0.0f) << p_what << ": triangle " << t / 3 << " faces inwards";
		}
		// All three corners are tested, and strictly: a normal at a right angle to the face fails
		// as well.
		for (int32_t i : { ia, ib, ic }) {
			EXPECT_GT(n.dot(p_arrays.normals[i]), 0.0f) << p_what << ": triangle " << t / 3 << " disagrees with the normal of vertex " << i;
		}
	}
	return degenerate;
}

// Checks that the per-vertex arrays run in parallel, with four floats per tangent (a direction and
// a sign), and that normals have unit length. The loop is bounded by the normals themselves, so a
// length mismatch is reported without reading past the end.
void expect_consistent_lengths(const MeshArrays &p_arrays, const std::string &p_what) {
	EXPECT_EQ(p_arrays.normals.size(), p_arrays.vertices.size()) << p_what;
	EXPECT_EQ(p_arrays.uvs.size(), p_arrays.vertices.size()) << p_what;
	EXPECT_EQ(p_arrays.tangents.size(), 4 * p_arrays.vertices.size()) << p_what;
	for (int64_t i = 0; i < p_arrays.normals.size(); i++) {
		EXPECT_NEAR(p_arrays.normals[i].length(), 1.0f, 1e-5f) << p_what << ": normal " << i;
	}
}

// Distance from the Y axis, the axis of symmetry of the shapes measured here; height plays no
// part.
float radial(const Vector3 &p_v) {
	return std::sqrt(p_v.x * p_v.x + p_v.z * p_v.z);
}

} // namespace

using PrimitiveMeshTest = EngineTest;

TEST_F(PrimitiveMeshTest, CylinderPropertiesByName) {
	Ref<CylinderMesh> cylinder;
	cylinder.instantiate();
	// The last value of each row stays set on the mesh afterwards, which is why the typed getters
	// below expect 0.25, 0 rings and no bottom cap.
	expect_properties(cylinder.ptr(), {
											  { "top_radius", 0.5, 0.25 },
											  { "bottom_radius", 0.5, 0.75 },
											  { "height", 2.0, 0.5 },
											  { "radial_segments", 64, 12 },
											  { "rings", 4, 0 },
											  { "cap_top", true, false },
											  { "cap_bottom", true, false },
									  });
	EXPECT_EQ(cylinder->get_top_radius(), 0.25f);
	EXPECT_EQ(cylinder->get_rings(), 0);
	EXPECT_FALSE(cylinder->is_cap_bottom());

	// Fewer than four segments become four; negative rings are refused.
	cylinder->set_radial_segments(2);
	EXPECT_EQ(cylinder->get_radial_segments(), 4);
	// An error message is expected here, so the call runs inside capture and its text is
	// inspected. The ring count has to stay at the 0 left by the table above.
	const standin::Captured out = capture([&] { cylinder->set_rings(-1); });
	EXPECT_EQ(cylinder->get_rings(), 0);
	EXPECT_TRUE(contains(out.err, "ERROR:")) << out.err;
	EXPECT_TRUE(ClassDB::is_parent_class("CylinderMesh", "PrimitiveMesh"));
}

struct CylinderCase {
	const char *what;
	float top, bottom, height;
	int segments, rings;
	bool cap_top, cap_bottom;
	// Caps that really appear in the mesh, as opposed to those asked for: an end of radius 0 gets
	// none, so the cone asks for two and builds one.
	int caps_built;
};

TEST_F(PrimitiveMeshTest, CylinderSideLoopsAndCaps) {
	const CylinderCase cases[] = {
		{ "default", 0.5f, 0.5f, 2.0f, 64, 4, true, true, 2 },
		{ "stump", 0.2f, 0.25f, 0.44f, 8, 1, true, true, 2 },
		{ "lily pad", 1.0f, 0.92f, 0.03f, 11, 1, true, true, 2 },
		{ "reed, wider at the foot", 0.012f, 0.03f, 1.0f, 5, 1, true, true, 2 },
		{ "cone", 0.0f, 0.6f, 1.5f, 12, 2, true, true, 1 },
		{ "no caps asked", 0.3f, 0.3f, 0.2f, 6, 0, false, false, 0 },
		{ "bottom cap only", 0.3f, 0.4f, 0.2f, 6, 3, false, true, 1 },
	};
	for (const CylinderCase &c : cases) {
		Ref<CylinderMesh> cylinder;
		cylinder.instantiate();
		cylinder->set_top_radius(c.top);
		cylinder->set_bottom_radius(c.bottom);
		cylinder->set_height(c.height);
		cylinder->set_radial_segments(c.segments);
		cylinder->set_rings(c.rings);
		cylinder->set_cap_top(c.cap_top);
		cylinder->set_cap_bottom(c.cap_bottom);

		const MeshArrays a = arrays_of(cylinder);
		// The seam vertex is stored twice, at both ends of the texture's width, so a loop has one
		// vertex more than it has segments.
		const int loop = c.segments + 1;
		// The rings are the loops between the two ends, so the top and bottom loops add two. The
		// default case has 6 loops of 65, or 390 side vertices.
		const int side_vertices = (c.rings + 2) * loop;
		// Each cap adds a centre and a loop of its own: 390 + 2 * 66 = 522 for the default case.
		// This is fatal because the code below indexes by these counts; it ends the whole test,
		// not just the current case.
		ASSERT_EQ(a.vertices.size(), side_vertices + c.caps_built * (loop + 1)) << c.what;
		// Two triangles per side quad and one per cap segment: 6 * 64 * 5 + 2 * 3 * 64 = 2304
		// indices for the default case.
		ASSERT_EQ(a.indices.size(), 6 * c.segments * (c.rings + 1) + c.caps_built * 3 * c.segments) << c.what;
		expect_consistent_lengths(a, c.what);

		// Loop j of the side lies at height h/2 - h·j/(rings + 1), its radius blended from top to bottom.
		for (int j = 0; j <= c.rings + 1; j++) {
			// Runs from 0 at the top loop to 1 at the bottom one; with 0 rings the divisor is
			// still 1. For the stump, j = 1 gives v = 0.5, height 0 and radius 0.225.
			const float v = float(j) / float(c.rings + 1);
			const float y = c.height * 0.5f - c.height * v;
			const float r = c.top + (c.bottom - c.top) * v;
			for (int i = 0; i < loop; i++) {
				const Vector3 p = a.vertices[j * loop + i];
				EXPECT_NEAR(p.y, y, 1e-6f) << c.what << ": loop " << j;
				EXPECT_NEAR(radial(p), r, 1e-6f) << c.what << ": loop " << j;
			}
			// The seam column starts at +Z and is repeated at the end of the loop.
			EXPECT_TRUE(a.vertices[j * loop].is_equal_approx(a.vertices[j * loop + c.segments])) << c.what;
			EXPECT_NEAR(a.vertices[j * loop].z, r, 1e-6f) << c.what;
		}
		// Caps: a centre and a loop in the cap's plane, normals straight up or down.
		int cap_up = 0, cap_down = 0;
		// Cap vertices follow all the side vertices. They are told apart by their normals, so this
		// loop does not depend on which cap comes first.
		for (int64_t i = side_vertices; i < a.vertices.size(); i++) {
			const bool up = a.normals[i].is_equal_approx(Vector3(0, 1, 0));
			const bool down = a.normals[i].is_equal_approx(Vector3(0, -1, 0));
			EXPECT_TRUE(up || down) << c.what << ": cap vertex " << i;
			EXPECT_NEAR(a.vertices[i].y, up ? c.height * 0.5f : -c.height * 0.5f, 1e-6f) << c.what;
			EXPECT_LE(radial(a.vertices[i]), std::max(c.top, c.bottom) + 1e-6f) << c.what;
			cap_up += up;
			cap_down += down;
		}
		// Counting each direction separately catches a mesh with the right total but the wrong
		// cap, as in the case that asks for the bottom one only.
		EXPECT_EQ(cap_up, (c.cap_top && c.top > 0.0f) ? loop + 1 : 0) << c.what;
		EXPECT_EQ(cap_down, (c.cap_bottom && c.bottom > 0.0f) ? loop + 1 : 0) << c.what;

		// A cone's apex loop gives one degenerate triangle per segment; nothing else is degenerate.
		const int degenerate = check_facing(a, c.what, true);
		// At the apex one triangle of each quad has two corners in the same point, so the cone
		// with 12 segments gives 12. The exact comparison with 0 works because the radius comes
		// straight from the table.
		EXPECT_EQ(degenerate, c.top == 0.0f ? c.segments : 0) << c.what;

		const AABB aabb = cylinder->get_aabb();
		EXPECT_NEAR(aabb.position.y, -c.height * 0.5f, 1e-6f) << c.what;
		EXPECT_NEAR(aabb.size.y, c.height, 1e-6f) << c.what;
		// An even number of segments puts a vertex of the widest loop on -Z.
		if (c.segments % 2 == 0) {
			EXPECT_NEAR(aabb.position.z, -std::max(c.top, c.bottom), 1e-6f) << c.what;
		}
		// Only an upper bound, since a vertex falls on +X or -X only if the segments divide by
		// four. Six even segments of radius 0.3 span about 0.52 in x, not 0.6.
		EXPECT_LE(aabb.size.x, 2.0f * std::max(c.top, c.bottom) + 1e-6f) << c.what;
	}
}

TEST_F(PrimitiveMeshTest, CylinderSideNormalsFollowTheSlope) {
	// Narrowing upwards by 1 over a height of 2 tilts the side's normals up by atan(1/2).
	Ref<CylinderMesh> cone;
	cone.instantiate();
	cone->set_top_radius(0.25f);
	cone->set_bottom_radius(1.25f);
	cone->set_height(2.0f);
	cone->set_radial_segments(8);
	cone->set_rings(1);
	const MeshArrays a = arrays_of(cone);
	// In the plane through the axis the slope's normal is (height, bottom - top) = (2, 1), or (1,
	// 0.5) with length sqrt(1.25), so its y is about 0.447 once normalised.
	const float expected_y = 0.5f / std::sqrt(1.25f);
	// One ring gives three side loops, and eight segments give nine vertices in each. Cap vertices
	// start at index 27 and are left out, as their normals are vertical.
	for (int i = 0; i < 3 * 9; i++) {
		EXPECT_NEAR(a.normals[i].y, expected_y, 1e-6f) << "side vertex " << i;
		// The y test alone would also accept normals pointing at the axis, so the horizontal part
		// must point away from it. The top radius is above 0, which keeps this vector from
		// vanishing.
		const Vector3 flat(a.vertices[i].x, 0, a.vertices[i].z);
		EXPECT_GT(Vector3(a.normals[i].x, 0, a.normals[i].z).dot(flat), 0.0f) << "side vertex " << i;
	}
	// Texture: the side takes the upper half of the square, the caps the lower quarters.
	EXPECT_TRUE(a.uvs[0].is_equal_approx(Vector2(0, 0)));
	EXPECT_TRUE(a.uvs[2 * 9 + 8].is_equal_approx(Vector2(1, 0.5f)));
	// Each cap is a centre followed by nine loop vertices, so the two centres are at 27 and 27 +
	// 10 = 37, and each maps to the middle of its quarter.
	EXPECT_TRUE(a.uvs[3 * 9].is_equal_approx(Vector2(0.25f, 0.75f)));
	EXPECT_TRUE(a.uvs[3 * 9 + 10].is_equal_approx(Vector2(0.75f, 0.75f)));
}

TEST_F(PrimitiveMeshTest, TorusPropertiesByName) {
	Ref<TorusMesh> torus;
	torus.instantiate();
	expect_properties(torus.ptr(), {
										   { "inner_radius", 0.5, 0.25 },
										   { "outer_radius", 1.0, 0.75 },
										   { "rings", 64, 18 },
										   { "ring_segments", 32, 5 },
								   });
	EXPECT_EQ(torus->get_inner_radius(), 0.25f);
	EXPECT_EQ(torus->get_ring_segments(), 5);

	// Both refused values go through one capture; the two getters afterwards show separately that
	// 18 and 5 from the table survived.
	const standin::Captured out = capture([&] {
		torus->set_rings(2);
		torus->set_ring_segments(0);
	});
	EXPECT_EQ(torus->get_rings(), 18);
	EXPECT_EQ(torus->get_ring_segments(), 5);
	EXPECT_TRUE(contains(out.err, "ERROR:")) << out.err;
}

struct TorusCase {
	const char *what;
	// The two radii may come in either order; the last case of the table gives the larger one as
	// inner.
	float inner, outer;
	int rings, segments;
};

TEST_F(PrimitiveMeshTest, TorusSpansItsRadii) {
	const TorusCase cases[] = {
		{ "default", 0.5f, 1.0f, 64, 32 },
		{ "pond ripple", 0.16f, 0.21f, 4, 24 },
		{ "frost ring", 0.11f, 0.17f, 18, 5 },
		{ "splash ring", 0.16f, 0.2f, 24, 4 },
		{ "radii given the wrong way round", 0.9f, 0.3f, 8, 6 },
	};
	for (const TorusCase &c : cases) {
		Ref<TorusMesh> torus;
		torus.instantiate();
		torus->set_inner_radius(c.inner);
		torus->set_outer_radius(c.outer);
		torus->set_rings(c.rings);
		torus->set_ring_segments(c.segments);
		const MeshArrays a = arrays_of(torus);
		// The seam is repeated both around the ring and around the tube, hence + 1 in both
		// directions. The pond ripple has 5 * 25 = 125 vertices and 6 * 4 * 24 = 576 indices.
		ASSERT_EQ(a.vertices.size(), (c.rings + 1) * (c.segments + 1)) << c.what;
		ASSERT_EQ(a.indices.size(), 6 * c.rings * c.segments) << c.what;
		expect_consistent_lengths(a, c.what);

		// Sorting the radii gives the expected shape for swapped input too: 0.9 and 0.3 become
		// inner 0.3, outer 0.9, tube 0.3 and centre 0.6.
		const float inner = std::min(c.inner, c.outer);
		const float outer = std::max(c.inner, c.outer);
		const float tube = (outer - inner) * 0.5f;
		const float centre = inner + tube;
		float nearest = 1e9f, farthest = 0.0f;
		for (int64_t i = 0; i < a.vertices.size(); i++) {
			const Vector3 p = a.vertices[i];
			const float r = radial(p);
			nearest = std::min(nearest, r);
			farthest = std::max(farthest, r);
			// On the tube: the distance from the tube's centre circle is the tube radius, and the normal
			// points from that circle to the vertex.
			const Vector3 axis_point = r > 0.0f ? Vector3(p.x, 0, p.z) * (centre / r) : Vector3();
			// axis_point is the vertex flattened to y = 0 and moved to the centre circle's radius.
			// The guard on r avoids a division by zero for a point on the Y axis.
			EXPECT_NEAR((p - axis_point).length(), tube, 1e-5f) << c.what << ": vertex " << i;
			EXPECT_TRUE(a.normals[i].is_equal_approx((p - axis_point) / tube)) << c.what << ": vertex " << i;
		}
		// The first vertex of every cross-section is on the inside; the outer radius and the top and
		// bottom of the tube are reached where the segments land on them.
		EXPECT_NEAR(nearest, inner, 1e-6f) << c.what;
		EXPECT_NEAR(radial(a.vertices[0]), inner, 1e-6f) << c.what;
		EXPECT_LE(farthest, outer + 1e-6f) << c.what;
		const AABB aabb = torus->get_aabb();
		EXPECT_LE(aabb.size.y, 2.0f * tube + 1e-5f) << c.what;
		// Starting from the inside, the outermost point is half a turn around the tube, so an odd
		// count such as the frost ring's 5 steps over it.
		if (c.segments % 2 == 0) {
			EXPECT_NEAR(farthest, outer, 1e-6f) << c.what;
		}
		// Top and bottom are a quarter turn from the start. Six segments reach the outer radius
		// but only sin 60° of the tube's height, about 0.52 of 0.6 in the last case.
		if (c.segments % 4 == 0) {
			EXPECT_NEAR(aabb.size.y, 2.0f * tube, 1e-5f) << c.what;
		}
		// No outward test, because the inner half of the tube faces the axis. A torus has no poles
		// or apex where triangles could collapse, so none may be degenerate.
		EXPECT_EQ(check_facing(a, c.what, false), 0) << c.what;
	}
}

TEST_F(PrimitiveMeshTest, SphereHonoursItsParameters) {
	struct Case {
		const char *what;
		float radius, height;
		int segments, rings;
		bool hemisphere;
	};
	const Case cases[] = {
		{ "glow mote", 0.012f, 0.024f, 5, 2, false },
		{ "vent bubble", 0.018f, 0.036f, 6, 3, false },
		{ "flattened shell", 0.07f, 0.05f, 8, 4, false },
		{ "koi body", 0.12f, 0.24f, 10, 6, false },
		{ "dome", 0.4f, 0.3f, 12, 6, true },
	};
	for (const Case &c : cases) {
		Ref<SphereMesh> sphere;
		sphere.instantiate();
		// Parameters are set by name and read back through typed getters. Exact comparison is
		// fine: a float survives the trip through the Variant's double unchanged.
		sphere->set("radius", c.radius);
		sphere->set("height", c.height);
		sphere->set("radial_segments", c.segments);
		sphere->set("rings", c.rings);
		sphere->set("is_hemisphere", c.hemisphere);
		EXPECT_EQ(sphere->get_radius(), c.radius) << c.what;
		EXPECT_EQ(sphere->get_rings(), c.rings) << c.what;
		const MeshArrays a = arrays_of(sphere);
		// The two poles are full loops, like the rings between them. The glow mote has 4 * 6 = 24
		// vertices and 6 * 5 * 3 = 90 indices.
		ASSERT_EQ(a.vertices.size(), (c.rings + 2) * (c.segments + 1)) << c.what;
		ASSERT_EQ(a.indices.size(), 6 * c.segments * (c.rings + 1)) << c.what;
		expect_consistent_lengths(a, c.what);

		// Every vertex lies on the ellipsoid of the radius across and half the height (the whole height
		// for a hemisphere) up; a hemisphere's lower half is folded flat onto y = 0.
		const float half = c.hemisphere ? c.height : c.height * 0.5f;
		// The extremes start beyond any real height, so the first vertex replaces both.
		float top = -1e9f, bottom = 1e9f;
		for (int64_t i = 0; i < a.vertices.size(); i++) {
			const Vector3 p = a.vertices[i];
			top = std::max(top, p.y);
			bottom = std::min(bottom, p.y);
			// Folded vertices lie inside the base disc, not on the ellipsoid, so only their radius
			// is limited. The normal is tested too, so that a rim vertex at y = 0 with an outward
			// normal still goes through the ellipsoid check.
			if (c.hemisphere && p.y <= 0.0f && a.normals[i].is_equal_approx(Vector3(0, -1, 0))) {
				EXPECT_LE(radial(p), c.radius + 1e-6f) << c.what;
				continue;
			}
			// The ellipsoid equation, equal to 1 on the surface. At the flattened shell's pole, y
			// = 0.025 and half = 0.025 give 0 + 1.
			const float e = (p.x * p.x + p.z * p.z) / (c.radius * c.radius) + (p.y * p.y) / (half * half);
			EXPECT_NEAR(e, 1.0f, 1e-4f) << c.what << ": vertex " << i;
		}
		EXPECT_NEAR(top, half, 1e-6f) << c.what;
		EXPECT_NEAR(bottom, c.hemisphere ? 0.0f : -half, 1e-6f) << c.what;
	}
}

TEST_F(PrimitiveMeshTest, GradientTexture2DPropertiesByName) {
	Ref<GradientTexture2D> texture;
	texture.instantiate();
	EXPECT_TRUE(texture->get_gradient().is_null());
	// Enum properties are passed as plain integers; the getters below tie fill 1 to FILL_RADIAL
	// and repeat 2 to REPEAT_MIRROR.
	expect_properties(texture.ptr(), {
											 { "width", 64, 32 },
											 { "height", 64, 16 },
											 { "use_hdr", false, true },
											 { "fill", 0, 1 },
											 { "fill_from", Vector2(0, 0), Vector2(0.5f, 0.5f) },
											 { "fill_to", Vector2(1, 0), Vector2(1, 0.5f) },
											 { "repeat", 0, 2 },
									 });
	EXPECT_EQ(texture->get_width(), 32);
	EXPECT_EQ(texture->get_height(), 16);
	EXPECT_EQ(texture->get_fill(), GradientTexture2D::FILL_RADIAL);
	EXPECT_EQ(texture->get_repeat(), GradientTexture2D::REPEAT_MIRROR);

	// A width of 0 is refused rather than clamped, so the 32 from the table remains.
	const standin::Captured out = capture([&] { texture->set_width(0); });
	EXPECT_EQ(texture->get_width(), 32);
	EXPECT_TRUE(contains(out.err, "ERROR:")) << out.err;

	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("GradientTexture2D", "FILL_SQUARE", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_integer_constant("GradientTexture2D", "REPEAT_MIRROR", &valid), 2);
	EXPECT_TRUE(ClassDB::is_parent_class("GradientTexture2D", "Texture2D"));
}

TEST_F(PrimitiveMeshTest, GradientTexture2DFillOffsets) {
	Ref<GradientTexture2D> texture;
	texture.instantiate();
	// A size of 6 by 3 puts the pixels on fifths and halves, which keeps the expected offsets
	// short.
	texture->set_width(6);
	texture->set_height(3);
	struct Case {
		const char *what;
		GradientTexture2D::Fill fill;
		GradientTexture2D::Repeat repeat;
		Vector2 from, to;
		int x, y;
		// Expected position along the gradient, 0 at from and 1 at to, after clamping, wrapping or
		// folding. At x = 3, u = 0.6 and a span of 0.5 give 1.2, which repeats as 0.2 and mirrors
		// as 0.8. At x = 2, from 0.6 to 1 gives (0.4 - 0.6) / 0.4 = -0.5, which mirrors to 0.5.
		float offset;
	};
	// Pixel x sits at u = x / 5 and pixel y at v = y / 2.
	const Case cases[] = {
		{ "linear start", GradientTexture2D::FILL_LINEAR, GradientTexture2D::REPEAT_NONE, Vector2(0, 0), Vector2(1, 0), 0, 2, 0.0f },
		{ "linear along", GradientTexture2D::FILL_LINEAR, GradientTexture2D::REPEAT_NONE, Vector2(0, 0), Vector2(1, 0), 2, 1, 0.4f },
		{ "linear end", GradientTexture2D::FILL_LINEAR, GradientTexture2D::REPEAT_NONE, Vector2(0, 0), Vector2(1, 0), 5, 0, 1.0f },
		{ "linear before the start clamps", GradientTexture2D::FILL_LINEAR, GradientTexture2D::REPEAT_NONE, Vector2(0.6f, 0), Vector2(1, 0), 1, 0, 0.0f },
		{ "diagonal", GradientTexture2D::FILL_LINEAR, GradientTexture2D::REPEAT_NONE, Vector2(0, 0), Vector2(1, 1), 5, 0, 0.5f },
		{ "radial centre", GradientTexture2D::FILL_RADIAL, GradientTexture2D::REPEAT_NONE, Vector2(0.4f, 0.5f), Vector2(0.9f, 0.5f), 2, 1, 0.0f },
		{ "radial ring", GradientTexture2D::FILL_RADIAL, GradientTexture2D::REPEAT_NONE, Vector2(0.4f, 0.5f), Vector2(0.9f, 0.5f), 2, 0, 1.0f },
		{ "radial inside", GradientTexture2D::FILL_RADIAL, GradientTexture2D::REPEAT_NONE, Vector2(0, 0), Vector2(1, 0), 3, 0, 0.6f },
		{ "square", GradientTexture2D::FILL_SQUARE, GradientTexture2D::REPEAT_NONE, Vector2(0, 0), Vector2(1, 0), 1, 1, 0.5f },
		{ "repeat wraps", GradientTexture2D::FILL_LINEAR, GradientTexture2D::REPEAT, Vector2(0, 0), Vector2(0.5f, 0), 3, 0, 0.2f },
		{ "mirror folds", GradientTexture2D::FILL_LINEAR, GradientTexture2D::REPEAT_MIRROR, Vector2(0, 0), Vector2(0.5f, 0), 3, 0, 0.8f },
		{ "mirror before the start", GradientTexture2D::FILL_LINEAR, GradientTexture2D::REPEAT_MIRROR, Vector2(0.6f, 0), Vector2(1, 0), 2, 0, 0.5f },
		{ "from equal to to", GradientTexture2D::FILL_RADIAL, GradientTexture2D::REPEAT_NONE, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), 4, 2, 0.0f },
	};
	for (const Case &c : cases) {
		// One texture serves all the cases, so each pass sets all four fill properties; otherwise
		// a case would inherit settings from the one before.
		texture->set_fill(c.fill);
		texture->set_repeat(c.repeat);
		texture->set_fill_from(c.from);
		texture->set_fill_to(c.to);
		// No gradient is attached in this test: the offset follows from the size and the fill
		// settings alone. When from equals to there is no span to divide by, and 0 is expected.
		EXPECT_NEAR(texture->_standin_offset_at(c.x, c.y), c.offset, 1e-5f) << c.what;
	}
}

TEST_F(PrimitiveMeshTest, GradientTexture2DImageIsTheSampledGradient) {
	Ref<GradientTexture2D> texture;
	texture.instantiate();
	EXPECT_TRUE(texture->get_image().is_null()) << "no gradient, no image";

	// The game's soft disc: white, opaque at the centre, fading out towards the rim.
	Ref<Gradient> gradient;
	gradient.instantiate();
	// Offsets and colours pair up by position, so both arrays need three entries: alpha 1 at 0,
	// 0.85 at 0.62 and 0 at 1.
	PackedFloat32Array offsets;
	offsets.push_back(0.0f);
	offsets.push_back(0.62f);
	offsets.push_back(1.0f);
	PackedColorArray colors;
	colors.push_back(Color(1, 1, 1, 1));
	colors.push_back(Color(1, 1, 1, 0.85f));
	colors.push_back(Color(1, 1, 1, 0));
	gradient->set_offsets(offsets);
	gradient->set_colors(colors);
	texture->set_gradient(gradient);
	texture->set_fill(GradientTexture2D::FILL_RADIAL);
	texture->set_fill_from(Vector2(0.5f, 0.5f));
	texture->set_fill_to(Vector2(1.0f, 0.5f));
	texture->set_width(64);
	texture->set_height(64);

	const Ref<Image> image = texture->get_image();
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_width(), 64);
	EXPECT_EQ(image->get_height(), 64);
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
	// Steps of 7 and 5 sample 130 of the 4096 pixels, spread over the whole image.
	for (int y = 0; y < 64; y += 7) {
		for (int x = 0; x < 64; x += 5) {
			const Color expected = gradient->sample(texture->_standin_offset_at(x, y));
			const Color got = image->get_pixel(x, y);
			// RGBA8 stores alpha in steps of 1/255, so the pixel may be one step away from the
			// exact sample.
			EXPECT_NEAR(got.a, expected.a, 1.0f / 255.0f + 1e-6f) << x << "," << y;
			EXPECT_NEAR(got.r, 1.0f, 1e-6f) << x << "," << y;
		}
	}
	// A corner is about 0.707 from the centre and the radius is 0.5, so its offset of 1.41 clamps
	// to 1, where alpha is 0.
	EXPECT_EQ(image->get_pixel(0, 0).a, 0.0f) << "the corners lie beyond the rim";
	EXPECT_GT(image->get_pixel(31, 32).a, 0.95f) << "next to the centre";
	// With 64 pixels the centre falls between 31 and 32, so no pixel has offset 0. This one has
	// about 0.022, or alpha 0.995, which is still below 1 in eight bits.
	EXPECT_LT(image->get_pixel(31, 32).a, 1.0f);

	// The same texture has to deliver a new image in the float format once the flag changes, not
	// the one fetched earlier.
	texture->set_use_hdr(true);
	EXPECT_EQ(texture->get_image()->get_format(), Image::FORMAT_RGBAF);
}

TEST_F(PrimitiveMeshTest, CapsuleIsACylinderWithRoundEnds) {
	struct Case {
		const char *what;
		float radius, height;
		int segments, rings;
	};
	const Case cases[] = {
		{ "sausage costume", 0.38f, 1.82f, 24, 12 },
		{ "engine default", 0.5f, 2.0f, 64, 8 },
		// Shorter than its diameter: the radius shrinks to half the height, a sphere.
		{ "squat", 0.5f, 0.6f, 8, 2 },
	};
	for (const Case &c : cases) {
		Ref<CapsuleMesh> capsule;
		capsule.instantiate();
		// The radius is set before the height. In the squat case setting the height to 0.6 then
		// cuts the radius from 0.5 to 0.3, while the height stays as given.
		capsule->set("radius", c.radius);
		capsule->set("height", c.height);
		capsule->set("radial_segments", c.segments);
		capsule->set("rings", c.rings);
		EXPECT_EQ(capsule->get_height(), c.height) << c.what;
		const float radius = std::min(c.radius, 0.5f * c.height);
		EXPECT_EQ(capsule->get_radius(), radius) << c.what;
		const MeshArrays a = arrays_of(capsule);
		expect_consistent_lengths(a, c.what);
		// Half the length of the straight part: 0.91 - 0.38 = 0.53 for the costume. For the squat
		// case the same product is subtracted from itself, so it is exactly 0 and the collapsed
		// quads double the degenerate count from 2 to 4 per segment, 32 in all.
		const float half_straight = c.height * 0.5f - radius;
		// The poles' triangles, and a straight part of no length.
		EXPECT_EQ(check_facing(a, c.what, true), (half_straight > 0.0f ? 2 : 4) * c.segments) << c.what;
		float top = -1e9f, widest = 0.0f;
		for (int64_t i = 0; i < a.vertices.size(); i++) {
			const Vector3 p = a.vertices[i];
			top = std::max(top, p.y);
			widest = std::max(widest, radial(p));
			// Each point is the radius away from the capsule's axis segment.
			const float axis_y = std::min(std::max(p.y, -half_straight), half_straight);
			// Clamping y picks the nearest point of the axis segment: level with the vertex on the
			// straight part, the centre of the round end beyond it.
			EXPECT_NEAR((p - Vector3(0, axis_y, 0)).length(), radius, 1e-5f) << c.what << ": vertex " << i;
		}
		EXPECT_NEAR(top, 0.5f * c.height, 1e-6f) << c.what;
		EXPECT_NEAR(widest, radius, 1e-6f) << c.what;
	}
}

// Adds nothing to the fixture; it only gives the camera tests a suite name of their own.
class CameraAttributesTest : public PrimitiveMeshTest {};

TEST_F(CameraAttributesTest, PhotoBlurSettingsByName) {
	Ref<CameraAttributesPractical> attributes;
	attributes.instantiate();
	EXPECT_FALSE(attributes->is_dof_blur_far_enabled());
	EXPECT_FLOAT_EQ(attributes->get_dof_blur_far_distance(), 10.0f);
	EXPECT_FLOAT_EQ(attributes->get_dof_blur_amount(), 0.1f);
	attributes->set("dof_blur_far_enabled", true);
	attributes->set("dof_blur_far_distance", 16.0f);
	attributes->set("dof_blur_far_transition", 9.0f);
	attributes->set("dof_blur_amount", 0.06f);
	EXPECT_TRUE(attributes->is_dof_blur_far_enabled());
	EXPECT_FLOAT_EQ(attributes->get_dof_blur_far_transition(), 9.0f);
	EXPECT_FLOAT_EQ(float(attributes->get("dof_blur_amount")), 0.06f);

	// A node is not reference counted, unlike the attributes held in a Ref, so the test owns the
	// camera and must free it. The checks in between are non-fatal, so a failure still reaches
	// memdelete.
	Camera3D *camera = memnew(Camera3D);
	camera->set("attributes", attributes);
	EXPECT_EQ(camera->get_attributes(), Ref<CameraAttributes>(attributes));
	// Assigning an empty Ref detaches the attributes; the local Ref keeps the object alive.
	camera->set_attributes(Ref<CameraAttributes>());
	EXPECT_TRUE(camera->get_attributes().is_null());
	memdelete(camera);
}
