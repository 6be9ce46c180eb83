/*
 * Builds mesh surfaces with SurfaceTool and checks the arrays and meshes that come out, then
 * checks the arrays of the plane and quad primitives. Vertices go in one at a time and take the
 * colour, UV or smooth group set before them; normals are generated after the last vertex and
 * before the commit. Expected normals follow Godot's winding, in which a face's front is the side
 * its corners run clockwise from. Each test makes its own tools and meshes, so only the engine is
 * shared.
 */
#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/classes/quad_mesh.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/surface_tool.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <gtest/gtest.h>

#include "test_util.h"

using namespace godot;

class SurfaceToolTest : public ::testing::Test {
protected:
	// GoogleTest calls this before each test, so initialize_engine has to tolerate being called
	// repeatedly in one process.
	void SetUp() override { standin::initialize_engine(); }
};

TEST_F(SurfaceToolTest, SmoothNormalsAverageFacesThatShareAPositionAndGroup) {
	// Two triangles folded along the z axis like a roof ridge, emitted clockwise from above.
	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	// With corners a, b, c the front normal is (a - c) × (a - b). Here that is (-1, -1, -1) × (-1,
	// -1, 0) = (-1, 1, 0), up and to the left; the right face mirrors it to (1, 1, 0).
	const Vector3 left[3] = { Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 1, 1) };
	const Vector3 right[3] = { Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 1, 1) };
	for (const Vector3 &v : left) {
		st->add_vertex(v);
	}
	for (const Vector3 &v : right) {
		st->add_vertex(v);
	}
	st->generate_normals();
	Array arrays = st->commit_to_arrays();
	PackedVector3Array normals = arrays[Mesh::ARRAY_NORMAL];
	// The corners stay in emission order and are not merged: 0 to 2 are the left face, 3 to 5 the
	// right. Both ridge points therefore appear twice.
	ASSERT_EQ(normals.size(), 6);
	// The ridge vertices are shared: their normal points straight up; the eaves keep their face's tilt.
	EXPECT_TRUE(normals[1].is_equal_approx(Vector3(0, 1, 0)));
	// The two faces are equal in size, so their tilts cancel: (-1, 1, 0) + (1, 1, 0) = (0, 2, 0),
	// which normalizes to straight up.
	EXPECT_TRUE(normals[2].is_equal_approx(Vector3(0, 1, 0)));
	EXPECT_TRUE(normals[0].is_equal_approx(Vector3(-1, 1, 0).normalized()));
	// Corner 4 is right[1], the right eave, which no other face touches.
	EXPECT_TRUE(normals[4].is_equal_approx(Vector3(1, 1, 0).normalized()));

	// Flat shading: every vertex takes its own face's normal; flip reverses it.
	st->clear();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	// UINT32_MAX is the group Godot treats as unsmoothed. Like a colour, the group is stored with
	// each vertex, so it must be set before the vertices are added.
	st->set_smooth_group(UINT32_MAX);
	for (const Vector3 &v : left) {
		st->add_vertex(v);
	}
	// The flip turns the left face's (-1, 1, 0) into (1, -1, 0) before the comparison.
	st->generate_normals(true);
	PackedVector3Array flat = st->commit_to_arrays()[Mesh::ARRAY_NORMAL];
	for (int64_t i = 0; i < 3; i++) {
		EXPECT_TRUE(flat[i].is_equal_approx(-Vector3(-1, 1, 0).normalized()));
	}
}

TEST_F(SurfaceToolTest, CommitCarriesColoursAndTheMaterial) {
	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	// The colour comes before the first vertex because Godot's SurfaceTool refuses a new kind of
	// attribute once a vertex has been added.
	st->set_color(Color(1, 0, 0));
	st->add_vertex(Vector3(0, 0, 0));
	st->set_color(Color(0, 1, 0));
	st->add_vertex(Vector3(1, 0, 0));
	st->add_vertex(Vector3(0, 0, 1));
	Ref<ShaderMaterial> material;
	material.instantiate();
	st->set_material(material);
	Ref<ArrayMesh> mesh = st->commit();
	ASSERT_TRUE(mesh.is_valid());
	ASSERT_EQ(mesh->get_surface_count(), 1);
	// Ref equality compares the object itself, so the surface must hold this very material and not
	// a duplicate.
	EXPECT_EQ(mesh->surface_get_material(0), Ref<Material>(material));
	PackedColorArray colors = mesh->surface_get_arrays(0)[Mesh::ARRAY_COLOR];
	ASSERT_EQ(colors.size(), 3);
	EXPECT_EQ(colors[0], Color(1, 0, 0));
	// A vertex keeps the attributes last set.
	EXPECT_EQ(colors[2], Color(0, 1, 0));

	// The format names the arrays the surface has, and keeps the flags its maker passed.
	const BitField<Mesh::ArrayFormat> format = mesh->surface_get_format(0);
	EXPECT_TRUE(format.has_flag(Mesh::ARRAY_FORMAT_VERTEX));
	EXPECT_TRUE(format.has_flag(Mesh::ARRAY_FORMAT_COLOR));
	// generate_normals was not called, so no normal array may appear in the format.
	EXPECT_FALSE(format.has_flag(Mesh::ARRAY_FORMAT_NORMAL));
	Ref<ArrayMesh> flagged;
	flagged.instantiate();
	flagged->add_surface_from_arrays(Mesh::PRIMITIVE_TRIANGLES, mesh->surface_get_arrays(0), {}, {}, Mesh::ARRAY_FLAG_USE_DYNAMIC_UPDATE);
	// The whole format is compared as an integer: the same arrays must give the same bits, with
	// only the passed flag added.
	EXPECT_EQ(int64_t(flagged->surface_get_format(0)), int64_t(format) | int64_t(Mesh::ARRAY_FLAG_USE_DYNAMIC_UPDATE));
}

// Each vertex keeps its own texture coordinate through normal generation and commit, also where two
// vertices share a position (a seam), and the committed mesh carries the generated normals.
TEST_F(SurfaceToolTest, UvsSurviveNormalGenerationAndCommit) {
	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	// The two triangles share the edge from (0, 0, 0) to (0, 1, 0). Corners 0 and 3 coincide, as
	// do 2 and 4, yet each pair has different UVs, so merging by position alone would lose a
	// coordinate.
	const Vector3 positions[6] = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(-1, 0, 0) };
	const Vector2 uvs[6] = { Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(0.5f, 0.5f), Vector2(0.25f, 1), Vector2(1, 1) };
	for (int i = 0; i < 6; i++) {
		st->set_uv(uvs[i]);
		st->add_vertex(positions[i]);
	}
	st->generate_normals();
	Ref<ArrayMesh> mesh = st->commit();
	ASSERT_TRUE(mesh.is_valid());
	const Array arrays = mesh->surface_get_arrays(0);
	const PackedVector3Array vertices = arrays[Mesh::ARRAY_VERTEX];
	const PackedVector2Array got_uvs = arrays[Mesh::ARRAY_TEX_UV];
	const PackedVector3Array normals = arrays[Mesh::ARRAY_NORMAL];
	const PackedInt32Array indices = arrays[Mesh::ARRAY_INDEX];
	// The mesh may come back indexed or not; either way there must be six corners, counted by the
	// indices when there are any.
	const int64_t count = indices.is_empty() ? vertices.size() : indices.size();
	ASSERT_EQ(count, 6);
	ASSERT_EQ(got_uvs.size(), vertices.size());
	ASSERT_EQ(normals.size(), vertices.size());
	for (int i = 0; i < 6; i++) {
		// Looks up the vertex behind corner i, so the checks below hold for both layouts.
		const int v = indices.is_empty() ? i : indices[i];
		EXPECT_EQ(vertices[v], positions[i]) << "corner " << i;
		EXPECT_EQ(got_uvs[v], uvs[i]) << "corner " << i;
		// Both faces lie in the z = 0 plane, wound the same way: one normal for all.
		EXPECT_TRUE(normals[v].is_equal_approx(Vector3(0, 0, -1))) << "corner " << i;
	}
}

TEST_F(SurfaceToolTest, TriangleFanAndAppendFrom) {
	Ref<SurfaceTool> st;
	st.instantiate();
	st->begin(Mesh::PRIMITIVE_TRIANGLES);
	PackedVector3Array fan;
	for (const Vector3 &v : { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 1), Vector3(0, 0, 1) }) {
		fan.push_back(v);
	}
	// A fan joins its first point to each following pair: four points give the triangles 0, 1, 2
	// and 0, 2, 3. Entries 3 to 5 are thus points 0, 2 and 3.
	st->add_triangle_fan(fan);
	PackedVector3Array points = st->commit_to_arrays()[Mesh::ARRAY_VERTEX];
	ASSERT_EQ(points.size(), 6);
	EXPECT_EQ(points[3], Vector3(0, 0, 0));
	EXPECT_EQ(points[4], Vector3(1, 0, 1));
	EXPECT_EQ(points[5], Vector3(0, 0, 1));

	// Twelve boxes appended into one tool: 24 vertices and 36 indices each, offset as they come.
	Ref<SurfaceTool> merged;
	merged.instantiate();
	Ref<BoxMesh> box;
	box.instantiate();
	for (int i = 0; i < 12; i++) {
		// Box i lands at x = 2i, so the transform must be applied to the vertices as they are
		// appended.
		merged->append_from(box, 0, Transform3D(Basis(), Vector3(float(i) * 2.0f, 0, 0)));
	}
	Array arrays = merged->commit_to_arrays();
	PackedVector3Array merged_points = arrays[Mesh::ARRAY_VERTEX];
	PackedInt32Array indices = arrays[Mesh::ARRAY_INDEX];
	EXPECT_EQ(merged_points.size(), 288);
	EXPECT_EQ(indices.size(), 432);
	// Index 36 is the second box's first. The box's own value there is 0, raised by the 24
	// vertices already present; without that offset it would point into the first box.
	EXPECT_EQ(indices[36], 24);
	// Vertex 24 is the second box's copy of vertex 0, one 2 m step along x.
	EXPECT_FLOAT_EQ(merged_points[24].x - merged_points[0].x, 2.0f);
}

TEST_F(SurfaceToolTest, PlaneAndQuadMeshesFaceTheirNormal) {
	Ref<PlaneMesh> plane;
	plane.instantiate();
	Array arrays = plane->get_mesh_arrays();
	PackedVector3Array points = arrays[Mesh::ARRAY_VERTEX];
	PackedInt32Array indices = arrays[Mesh::ARRAY_INDEX];
	EXPECT_EQ(points.size(), 4);
	EXPECT_EQ(indices.size(), 6);
	EXPECT_EQ(plane->get_size(), Vector2(2, 2));
	// Plane takes its three points clockwise, so its normal gives the side the first triangle
	// faces.
	Vector3 facing = Plane(points[indices[0]], points[indices[1]], points[indices[2]]).normal;
	EXPECT_TRUE(facing.is_equal_approx(Vector3(0, 1, 0)));

	plane->set_size(Vector2(369, 390.5f));
	plane->set_subdivide_width(256);
	plane->set_subdivide_depth(272);
	points = plane->get_mesh_arrays()[Mesh::ARRAY_VERTEX];
	// n subdivisions make n + 2 lines of vertices, so 256 and 272 give 258 × 274 = 70692, more
	// than 16-bit indices can address.
	EXPECT_EQ(points.size(), 258 * 274);
	// The grid is centred on the origin and starts at its -x, -z corner: -369 / 2 = -184.5 and
	// -390.5 / 2 = -195.25.
	EXPECT_FLOAT_EQ(points[0].x, -184.5f);
	EXPECT_FLOAT_EQ(points[0].z, -195.25f);

	Ref<QuadMesh> quad;
	quad.instantiate();
	EXPECT_EQ(quad->get_size(), Vector2(1, 1));
	arrays = quad->get_mesh_arrays();
	points = arrays[Mesh::ARRAY_VERTEX];
	indices = arrays[Mesh::ARRAY_INDEX];
	// The quad stands upright, so its first triangle must face +z where the plane's faced +y.
	facing = Plane(points[indices[0]], points[indices[1]], points[indices[2]]).normal;
	EXPECT_TRUE(facing.is_equal_approx(Vector3(0, 0, 1)));
}
