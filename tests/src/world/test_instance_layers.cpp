/*
 * Checks how lists of transforms and colours become MultiMesh nodes. add_instance and
 * add_instance_tilted append to a batch, which is then passed either to a builder that makes one
 * node or to one that splits it into 80 m cells with a node for each occupied cell. The tests read
 * the nodes back from the scene root and compare them with the batch, so order within a layer
 * matters as much as content.
 */
#include "test_support.h"
#include "world/instance_layers.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/basis.hpp>

#include <iterator>
#include <string>
#include <vector>

using namespace godot;

namespace {

// The characters are copied into the std::string before the temporary UTF-8 buffer goes away at
// the end of the statement.
std::string node_name(Node *p_node) {
	return std::string(String(p_node->get_name()).utf8().get_data());
}

// Every instance of a layer node, as the batch order would list them.
struct LayerContent {
	std::vector<Transform3D> transforms;
	std::vector<Color> colors;
};

// Reads by instance index, so the two lists stay parallel and can be compared directly with a
// batch or with a part of it.
LayerContent read_layer(MultiMeshInstance3D *p_node) {
	LayerContent content;
	Ref<MultiMesh> multimesh = p_node->get_multimesh();
	for (int32_t i = 0; i < multimesh->get_instance_count(); i++) {
		content.transforms.push_back(multimesh->get_instance_transform(i));
		content.colors.push_back(multimesh->get_instance_color(i));
	}
	return content;
}

// Compares by component with a small tolerance, since products of rotation matrices carry rounding
// errors. p_what names the failing comparison in the output.
void expect_vector_near(const Vector3 &p_actual, const Vector3 &p_expected, const char *p_what) {
	EXPECT_NEAR(p_actual.x, p_expected.x, 1e-5f) << p_what;
	EXPECT_NEAR(p_actual.y, p_expected.y, 1e-5f) << p_what;
	EXPECT_NEAR(p_actual.z, p_expected.z, 1e-5f) << p_what;
}

} // namespace

class InstanceLayersTest : public GameTest {
protected:
	Ref<Mesh> mesh;

	// The base setup runs first. A plain box is enough, because the tests only check that the
	// layers refer to this same mesh.
	void SetUp() override {
		GameTest::SetUp();
		Ref<BoxMesh> box;
		box.instantiate();
		mesh = box;
	}

	// Returns the layer nodes in child order, which is the order they were added in. The chunk
	// test depends on that to check the sequence of cells.
	std::vector<MultiMeshInstance3D *> layer_children() const {
		std::vector<MultiMeshInstance3D *> nodes;
		for (int32_t i = 0; i < scene_root()->get_child_count(); i++) {
			MultiMeshInstance3D *node = Object::cast_to<MultiMeshInstance3D>(scene_root()->get_child(i));
			if (node) {
				nodes.push_back(node);
			}
		}
		return nodes;
	}
};

TEST_F(InstanceLayersTest, InstancesTurnAboutYThenTiltAboutXAndZ) {
	struct Case {
		float yaw, tilt, scale;
	};
	const Case cases[] = {
		{ 0.0f, 0.0f, 1.0f },
		{ float(Math_PI / 2), 0.0f, 2.0f },
		{ 1.1f, 0.3f, 0.5f },
		{ 6.2f, -0.12f, 1.45f },
	};
	// The three axes fix a linear map completely; the oblique fourth point mixes them in a single
	// check.
	const Vector3 probes[] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(0.3f, -0.7f, 0.2f) };
	InstanceBatch batch;
	for (const Case &c : cases) {
		// Each case appends an upright instance and then a tilted one, so case i is found at 2i
		// and 2i + 1. Using the yaw as x gives each case its own origin, so a mixed-up entry is
		// noticed.
		add_instance(batch, Vector3(c.yaw, 1.0f, -2.0f), Color(0.1f, 0.2f, 0.3f, 1.0f), c.yaw, c.scale);
		add_instance_tilted(batch, Vector3(-c.yaw, 2.0f, 3.0f), Color(0.4f, 0.5f, 0.6f, 1.0f), c.yaw, c.tilt, c.scale);
	}
	ASSERT_EQ(batch.transforms.size(), 8u);
	ASSERT_EQ(batch.colors.size(), 8u);
	for (size_t i = 0; i < 4; i++) {
		const Case &c = cases[i];
		// Engine Y-X-Z order: a point is turned about z first, then x, then y.
		const Basis yaw(Vector3(0, 1, 0), c.yaw);
		// The same tilt angle is used about x and about z. Matrix products apply from right to
		// left, and swapping factors would give a different pose once the angles are not zero.
		const Basis tilted = yaw * Basis(Vector3(1, 0, 0), c.tilt) * Basis(Vector3(0, 0, 1), c.tilt);
		const Transform3D &upright = batch.transforms[2 * i];
		const Transform3D &leaning = batch.transforms[2 * i + 1];
		for (const Vector3 &probe : probes) {
			expect_vector_near(upright.basis.xform(probe), yaw.xform(probe) * c.scale, "upright");
			expect_vector_near(leaning.basis.xform(probe), tilted.xform(probe) * c.scale, "tilted");
		}
		EXPECT_EQ(upright.origin, Vector3(c.yaw, 1.0f, -2.0f));
		EXPECT_EQ(leaning.origin, Vector3(-c.yaw, 2.0f, 3.0f));
		EXPECT_EQ(batch.colors[2 * i], Color(0.1f, 0.2f, 0.3f, 1.0f));
		EXPECT_EQ(batch.colors[2 * i + 1], Color(0.4f, 0.5f, 0.6f, 1.0f));
	}
	// A quarter turn takes the local +x axis to world -z.
	expect_vector_near(batch.transforms[2].basis.xform(Vector3(1, 0, 0)), Vector3(0, 0, -2), "quarter turn");
}

TEST_F(InstanceLayersTest, SingleLayerHoldsTheWholeBatchInOrder) {
	InstanceBatch batch;
	for (int i = 0; i < 5; i++) {
		// Far apart: a single layer never splits by cell.
		add_instance(batch, Vector3(-300.0f + 150.0f * float(i), 0.5f, 90.0f * float(i)), Color(0.2f * float(i), 0.5f, 0.1f, 1.0f), 0.3f * float(i), 1.0f + float(i));
	}
	MultiMeshInstance3D *node = add_instance_layer(scene_root(), "Bushes", mesh, batch);
	ASSERT_NE(node, nullptr);
	ASSERT_EQ(layer_children().size(), 1u);
	EXPECT_EQ(node->get_parent(), scene_root());
	EXPECT_EQ(node_name(node), "Bushes");
	EXPECT_EQ(node->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_ON);
	Ref<MultiMesh> multimesh = node->get_multimesh();
	ASSERT_TRUE(multimesh.is_valid());
	EXPECT_EQ(multimesh->get_transform_format(), MultiMesh::TRANSFORM_3D);
	EXPECT_TRUE(multimesh->is_using_colors());
	EXPECT_FALSE(multimesh->is_using_custom_data());
	EXPECT_EQ(multimesh->get_mesh(), mesh);
	// No override on the node, so the material of the mesh stays in effect.
	EXPECT_FALSE(node->get_material_override().is_valid());
	LayerContent content = read_layer(node);
	// No tolerance here: the values are only stored and read back, not recomputed.
	EXPECT_EQ(content.transforms, batch.transforms);
	EXPECT_EQ(content.colors, batch.colors);

	// An empty category makes no node at all, with either builder.
	InstanceBatch empty;
	EXPECT_EQ(add_instance_layer(scene_root(), "Berries", mesh, empty), nullptr);
	add_chunked_instance_layer(scene_root(), "TreeFruits", mesh, empty);
	// The count is still 1, the layer made above, so neither call left an empty node behind.
	EXPECT_EQ(scene_root()->get_child_count(), 1);
}

TEST_F(InstanceLayersTest, ChunksFollowFloorCellsInAscendingOrder) {
	struct Case {
		float x, z;
		const char *chunk;
	};
	// Listed out of cell order on purpose; each instance's chunk is named from floor(coordinate / 80).
	const Case cases[] = {
		{ 80.0f, 10.0f, "Tufts_c1_0" }, // on the border: the higher cell
		{ -0.001f, 5.0f, "Tufts_c-1_0" },
		{ 79.999f, 0.0f, "Tufts_c0_0" },
		{ 0.0f, 0.0f, "Tufts_c0_0" },
		{ -80.0f, -80.0f, "Tufts_c-1_-1" },
		{ 150.0f, -0.001f, "Tufts_c1_-1" },
		{ -80.001f, 159.9f, "Tufts_c-2_1" },
		{ 200.0f, -224.0f, "Tufts_c2_-3" },
		{ 40.0f, 40.0f, "Tufts_c0_0" },
		{ -223.0f, 223.0f, "Tufts_c-3_2" },
		{ 85.0f, -60.0f, "Tufts_c1_-1" },
	};
	// Sorted by the x cell and then by the z cell, as numbers. Sorting the names as text would put
	// c-1 before c-3.
	const std::vector<std::string> expected_order = { "Tufts_c-3_2", "Tufts_c-2_1", "Tufts_c-1_-1", "Tufts_c-1_0", "Tufts_c0_0", "Tufts_c1_-1", "Tufts_c1_0", "Tufts_c2_-3" };

	InstanceBatch batch;
	for (size_t i = 0; i < std::size(cases); i++) {
		// y and the red channel encode the index i, so each entry can be told apart when a chunk's
		// content is compared.
		add_instance_tilted(batch, Vector3(cases[i].x, float(i), cases[i].z), Color(0.01f * float(i), 0.4f, 0.2f, 1.0f), 0.5f * float(i), 0.1f, 1.0f);
	}
	// The last argument turns shadow casting off for each chunk.
	add_chunked_instance_layer(scene_root(), "Tufts", mesh, batch, false);

	std::vector<MultiMeshInstance3D *> nodes = layer_children();
	// Asserted before the loop, which uses the node index to look up the expected name.
	ASSERT_EQ(nodes.size(), expected_order.size());
	size_t total = 0;
	for (size_t n = 0; n < nodes.size(); n++) {
		EXPECT_EQ(node_name(nodes[n]), expected_order[n]);
		EXPECT_EQ(nodes[n]->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		Ref<MultiMesh> multimesh = nodes[n]->get_multimesh();
		EXPECT_EQ(multimesh->get_transform_format(), MultiMesh::TRANSFORM_3D);
		EXPECT_TRUE(multimesh->is_using_colors());
		EXPECT_EQ(multimesh->get_mesh(), mesh);
		// The batch entries of this chunk, in batch order.
		LayerContent expected;
		for (size_t i = 0; i < std::size(cases); i++) {
			// Picks this chunk's entries by walking the batch from front to back, so splitting may
			// group instances but must not reorder them within a cell.
			if (expected_order[n] == cases[i].chunk) {
				expected.transforms.push_back(batch.transforms[i]);
				expected.colors.push_back(batch.colors[i]);
			}
		}
		LayerContent content = read_layer(nodes[n]);
		EXPECT_EQ(content.transforms, expected.transforms) << expected_order[n];
		EXPECT_EQ(content.colors, expected.colors) << expected_order[n];
		total += content.transforms.size();
	}
	// Across the chunks, no instance may be lost or placed twice.
	EXPECT_EQ(total, std::size(cases));
}

TEST_F(InstanceLayersTest, OneCellMakesOneChunkWithShadowsByDefault) {
	InstanceBatch batch;
	for (int i = 0; i < 4; i++) {
		// x from -100 to -103 divided by 80 gives -1.25 to -1.29, so cell -2, and z from 10 to 13
		// gives cell 0.
		add_instance(batch, Vector3(-100.0f - float(i), 2.0f, 10.0f + float(i)), Color(1, 1, 1, 1), 0.0f, 1.0f);
	}
	add_chunked_instance_layer(scene_root(), "TreeTrunks_A3", mesh, batch);
	std::vector<MultiMeshInstance3D *> nodes = layer_children();
	ASSERT_EQ(nodes.size(), 1u);
	// The cell suffix is added even when there is only one chunk, so code looking for a chunked
	// layer cannot rely on the bare name.
	EXPECT_EQ(node_name(nodes[0]), "TreeTrunks_A3_c-2_0");
	EXPECT_EQ(nodes[0]->get_cast_shadows_setting(), GeometryInstance3D::SHADOW_CASTING_SETTING_ON);
	EXPECT_EQ(nodes[0]->get_multimesh()->get_instance_count(), 4);
}

TEST_F(InstanceLayersTest, ChunkNamesAreCutAt95Bytes) {
	// The base alone is longer than the limit, so the suffix _c-1_-1 is cut off entirely and only
	// letters of the base remain. With plain ASCII letters, bytes and characters count the same.
	const std::string base(100, 'L');
	InstanceBatch batch;
	add_instance(batch, Vector3(-1.0f, 0.0f, -1.0f), Color(1, 1, 1, 1), 0.0f, 1.0f);
	add_chunked_instance_layer(scene_root(), String::utf8(base.c_str()), mesh, batch);
	std::vector<MultiMeshInstance3D *> nodes = layer_children();
	ASSERT_EQ(nodes.size(), 1u);
	EXPECT_EQ(node_name(nodes[0]), std::string(95, 'L'));
}
