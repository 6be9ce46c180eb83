/*
 * Checks that ImmediateMesh turns a begin, add vertices, end sequence into a surface whose arrays
 * can be read back. Attributes are current state: one set before a vertex applies to it and to
 * later vertices until changed. The tests cover attribute filling, rebuilding a mesh repeatedly,
 * and calls made out of order.
 */
#include <godot_cpp/classes/immediate_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <gtest/gtest.h>

#include "test_util.h"

using namespace godot;

class ImmediateMeshTest : public ::testing::Test {
protected:
	void SetUp() override { standin::initialize_engine(); }
};

TEST_F(ImmediateMeshTest, ASurfaceCarriesTheAttributesSetBeforeEachVertex) {
	Ref<ImmediateMesh> mesh;
	mesh.instantiate();
	Ref<StandardMaterial3D> material;
	material.instantiate();
	mesh->surface_begin(Mesh::PRIMITIVE_TRIANGLE_STRIP, material);
	mesh->surface_add_vertex(Vector3(0, 0, 0));
	// A colour set after the first vertex fills it in with that colour.
	mesh->surface_set_color(Color(1, 0, 0));
	mesh->surface_add_vertex(Vector3(1, 0, 0));
	mesh->surface_set_color(Color(0, 1, 0));
	mesh->surface_set_normal(Vector3(0, 1, 0));
	mesh->surface_add_vertex(Vector3(0, 2, 0));
	mesh->surface_end();

	ASSERT_EQ(mesh->get_surface_count(), 1);
	EXPECT_EQ(mesh->surface_get_material(0), material);
	const Array arrays = mesh->surface_get_arrays(0);
	ASSERT_EQ(arrays.size(), Mesh::ARRAY_MAX);
	const PackedVector3Array vertices = arrays[Mesh::ARRAY_VERTEX];
	ASSERT_EQ(vertices.size(), 3);
	EXPECT_EQ(vertices[2], Vector3(0, 2, 0));
	const PackedColorArray colours = arrays[Mesh::ARRAY_COLOR];
	ASSERT_EQ(colours.size(), 3);
	EXPECT_EQ(colours[0], Color(1, 0, 0));
	EXPECT_EQ(colours[1], Color(1, 0, 0));
	EXPECT_EQ(colours[2], Color(0, 1, 0));
	const PackedVector3Array normals = arrays[Mesh::ARRAY_NORMAL];
	// The normal is first set before the third vertex, yet the array has three entries, so the two
	// earlier vertices were filled in.
	EXPECT_EQ(normals.size(), 3);
	// No UV was ever set, so that slot is null and not an empty array.
	EXPECT_EQ(arrays[Mesh::ARRAY_TEX_UV].get_type(), Variant::NIL);
	// The box spans the three vertices: x from 0 to 1, y from 0 to 2, and no depth.
	EXPECT_EQ(mesh->get_aabb(), AABB(Vector3(0, 0, 0), Vector3(1, 2, 0)));
	EXPECT_EQ(mesh->_surface_get_primitive_type(0), uint32_t(Mesh::PRIMITIVE_TRIANGLE_STRIP));
	EXPECT_EQ(mesh->_surface_get_format(0) & Mesh::ARRAY_FORMAT_COLOR, uint32_t(Mesh::ARRAY_FORMAT_COLOR));
}

TEST_F(ImmediateMeshTest, ClearingDropsEverySurfaceForTheNextRebuild) {
	Ref<ImmediateMesh> mesh;
	mesh.instantiate();
	for (int frame = 0; frame < 3; frame++) {
		// Without this call the surfaces would pile up, and index 0 would still show the first
		// frame's vertices.
		mesh->clear_surfaces();
		mesh->surface_begin(Mesh::PRIMITIVE_TRIANGLES);
		for (int i = 0; i < 3; i++) {
			mesh->surface_add_vertex(Vector3(float(frame), float(i), 0));
		}
		mesh->surface_end();
		ASSERT_EQ(mesh->get_surface_count(), 1);
		const PackedVector3Array vertices = mesh->surface_get_arrays(0)[Mesh::ARRAY_VERTEX];
		EXPECT_EQ(vertices[0].x, float(frame));
	}
}

TEST_F(ImmediateMeshTest, MisuseIsRefusedWithTheEngineErrors) {
	Ref<ImmediateMesh> mesh;
	mesh.instantiate();
	standin::begin_capture();
	// The order produces the errors: two calls with no surface open, a second begin while one is
	// open, then an end without vertices.
	mesh->surface_add_vertex(Vector3());
	mesh->surface_end();
	mesh->surface_begin(Mesh::PRIMITIVE_LINES);
	mesh->surface_begin(Mesh::PRIMITIVE_LINES);
	mesh->surface_end();
	const standin::Captured out = standin::end_capture();
	EXPECT_NE(out.err.find("Not creating any surface. Use surface_begin() to do it."), std::string::npos);
	EXPECT_NE(out.err.find("Already creating a new surface."), std::string::npos);
	EXPECT_NE(out.err.find("No vertices were added, surface can't be created."), std::string::npos);
	EXPECT_EQ(mesh->get_surface_count(), 0);
}
