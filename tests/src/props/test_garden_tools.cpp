/*
 * Checks the multimesh layers of a tool set, hanging baskets and a plant stand against a table of
 * expected instance transforms. The three props are built once; each row then finds its layer by
 * node name, checks the instance count, and compares one instance's origin and, usually, one basis
 * column. The index is part of the check, so the same pieces built in another order would fail.
 */
#include "props/garden_tools.h"
#include "props/hanging_baskets.h"
#include "props/plant_stand.h"
#include "props/quiet_decor_fixture.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>
#include <string>

using namespace godot;

namespace {

// Gives null when the node is absent or of another type, since a cast of null is null. The pointer
// is borrowed: the node's own reference keeps the multimesh alive, so it must not outlive the
// prop.
MultiMesh *multimesh_of(Node *p_prop, const char *p_name) {
	MultiMeshInstance3D *node = Object::cast_to<MultiMeshInstance3D>(p_prop->get_node_or_null(NodePath(p_name)));
	return node ? node->get_multimesh().ptr() : nullptr;
}

} // namespace

// Multimesh instances as data: each row names a layer, its size and one instance's expected centre and
// long-axis direction (the basis column the piece is stretched along, with that length).
TEST_F(QuietDecorTest, MultimeshLayersHoldTheirInstancesInOrder) {
	// The props stand at different places, yet the rows below hold coordinates near zero, because
	// instance transforms are local to their layer.
	Node3D *tools = add_prop("GardenTools", Vector3());
	Node3D *baskets = add_prop("HangingBaskets", Vector3(0, 3, 0));
	Node3D *stand = add_prop("PlantStand", Vector3(4, 0, 0));
	const float lean = 0.18f;
	const struct {
		Node3D *prop;
		const char *layer;
		int count;
		int index;
		Vector3 origin;
		// The basis column that `along` is compared with: 0, 1 or 2 for the instance's x, y or z.
		// Its length is the scale on that axis, so handle 2 is 0.85 long and leans 0.18 rad toward
		// -x.
		int axis;
		Vector3 along;
	} table[] = {
		{ tools, "Handles", 5, 2, Vector3(-0.55f, 0.42f, 0.1f), 1, Vector3(-std::sin(lean), std::cos(lean), 0) * 0.85f },
		{ tools, "Handles", 5, 0, Vector3(0, 0.42f, -0.36f), 2, Vector3(0, -std::sin(0.35f), std::cos(0.35f)) * 0.5f },
		{ tools, "MetalHeads", 8, 3, Vector3(-0.63f, 0.84f, 0.1f), 2, Vector3(0, 0, 0.1f) },
		{ tools, "MetalHeads", 8, 6, Vector3(-0.24f, 0.06f, 0.18f), 1, Vector3(std::sin(0.14f), std::cos(0.14f), 0) * 0.2f },
		{ tools, "SeedPackets", 4, 3, Vector3(0.42f, 0.07f, 0.48f), 0, Vector3(std::cos(0.6f), 0, -std::sin(0.6f)) },
		{ baskets, "BasketLeaves", 18, 6, Vector3(0.1f, -0.28f, 0), 0, Vector3(0.04f, 0, 0) },
		{ baskets, "BasketLeaves", 18, 17, Vector3(0.5f + 0.1f * std::cos(5.235f), -0.28f, 0.1f * std::sin(5.235f)), 1, Vector3(0, 0.04f, 0) },
		{ baskets, "BasketFlowers", 9, 8, Vector3(0.5f + 0.07f * std::cos(4.188f), -0.25f, 0.07f * std::sin(4.188f)), 0, Vector3(0.035f, 0, 0) },
		{ stand, "StandPosts", 2, 1, Vector3(0.48f, 0.6f, 0), 1, Vector3(0, 1.2f, 0) },
		{ stand, "StandBoards", 3, 2, Vector3(0, 1.02f, 0), 0, Vector3(1.08f, 0, 0) },
		{ stand, "Pots", 7, 6, Vector3(0, 1.115f, 0), 1, Vector3(0, 0.1f, 0) },
		{ stand, "Leaves", 25, 6, Vector3(0.168f, 0.77f, 0), 1, Vector3(0, std::cos(0.7f), std::sin(0.7f)) * 0.0384f },
		{ stand, "Leaves", 25, 21, Vector3(0.08f * std::cos(0.3f), 1.3f, 0.08f * std::sin(0.3f)), 2, Vector3() },
		{ stand, "FlowerStems", 3, 0, Vector3(-0.22f, 0.88f, 0), 1, Vector3(-std::sin(0.2f), std::cos(0.2f), 0) * 0.2f },
		{ stand, "Flowers", 3, 1, Vector3(-0.25f + 0.05f * std::cos(2.1f), 0.99f, 0.05f * std::sin(2.1f)), 0, Vector3(0.045f, 0, 0) },
	};
	// Pieces are numbered basket by basket: leaf 17 is 2 * 6 + 5, the sixth leaf of the third
	// basket, at 5 * 1.047 = 5.235 rad around x = 0.5. Flower 8 is 2 * 3 + 2, at 2 * 2.094 = 4.188
	// rad.
	for (const auto &row : table) {
		SCOPED_TRACE(std::string(row.layer) + " " + std::to_string(row.index));
		MultiMesh *layer = multimesh_of(row.prop, row.layer);
		ASSERT_NE(layer, nullptr);
		EXPECT_EQ(layer->get_transform_format(), MultiMesh::TRANSFORM_3D);
		// The count is asserted before the instance is read, because an index past the end has no
		// transform to compare.
		ASSERT_EQ(layer->get_instance_count(), row.count);
		const Transform3D pose = layer->get_instance_transform(row.index);
		EXPECT_TRUE(near(pose.origin, row.origin)) << pose.origin.x << " " << pose.origin.y << " " << pose.origin.z;
		// A zero `along` means that only the origin is compared. Leaf 21 of the stand uses this,
		// and its thin axis is measured after the loop.
		if (row.along != Vector3()) {
			EXPECT_TRUE(near(pose.basis.get_column(row.axis), row.along));
		}
	}
	// The crown leaf of the tall pot is turned 0.3 + its quarter turns and leans 0.4 both ways: its
	// thin axis is 0.025 long whatever the turn.
	EXPECT_NEAR(multimesh_of(stand, "Leaves")->get_instance_transform(21).basis.get_column(2).length(), 0.025f, PLACE_EPS);
	// Leaves and flowers of the baskets are one green ball, the flowers only smaller.
	EXPECT_EQ(multimesh_of(baskets, "BasketLeaves")->get_mesh(), multimesh_of(baskets, "BasketFlowers")->get_mesh());
	// The order of the children matters here, not only their names. The vine sits among the
	// multimesh layers but is counted by its ten child nodes.
	const char *stand_order[] = { "StandPosts", "StandBoards", "Pots", "Leaves", "TrailingVine", "FlowerStems", "Flowers" };
	for (int i = 0; i < 7; i++) {
		EXPECT_EQ(stand->get_child(i)->get_name(), StringName(stand_order[i]));
	}
	EXPECT_EQ(stand->get_node_or_null(NodePath("TrailingVine"))->get_child_count(), 10);
}
