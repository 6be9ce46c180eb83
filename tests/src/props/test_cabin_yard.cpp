/*
 * Checks what a CabinYard builds into a neighbouring node named Homestead: seven groups of props
 * and a door mat. The fixture hangs both under one scene node and adds that node to the tree last,
 * so the neighbour is already there when the yard enters. The tests then find the groups by name
 * and their pieces by child index, which makes the build order part of what is checked. The last
 * test covers the two cases in which nothing is built.
 */
#include "props/cabin_yard.h"
#include "test_support.h"

#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>

#include <cmath>

using namespace godot;

class CabinYardTest : public GameTest {
protected:
	Node3D *homestead = nullptr;
	CabinYard *yard = nullptr;

	// The yard beside a Homestead (or none), entering the tree together.
	void add_yard(bool p_with_homestead = true) {
		Node3D *scene = memnew(Node3D);
		yard = memnew(CabinYard);
		yard->set_name("CabinYard");
		scene->add_child(yard);
		if (p_with_homestead) {
			homestead = memnew(Node3D);
			homestead->set_name("Homestead");
			// The offset from the origin matters: the table below holds local positions, so pieces
			// placed in world coordinates would fail.
			homestead->set_position(Vector3(12, 0.35f, 8));
			scene->add_child(homestead);
		}
		scene_root()->add_child(scene);
	}
	Node3D *group(const char *p_name) const { return Object::cast_to<Node3D>(homestead->get_node_or_null(NodePath(p_name))); }
	// The cast gives null for a child of another class, and most callers use the result unchecked,
	// so a reordered group can crash a test instead of failing it.
	static MeshInstance3D *mesh_at(Node *p_parent, int p_index) { return Object::cast_to<MeshInstance3D>(p_parent->get_child(p_index)); }
};

TEST_F(CabinYardTest, TheGroupsStandAtTheirPlacesInTheHomesteadFrame) {
	add_yard();
	tree_->step(2, 1.0 / 60.0);
	const struct {
		const char *name;
		Vector3 position;
		int pieces;
	} table[] = {
		{ "ChoppingBlock", Vector3(-3.2f, 0, 5.4f), 3 },
		{ "Woodpile", Vector3(-4.15f, 0, 4.1f), 6 },
		{ "FlowerPot0", Vector3(-0.95f, 0, 3.95f), 5 },
		{ "FlowerPot1", Vector3(0.95f, 0, 3.95f), 5 },
		{ "Broom", Vector3(1.28f, 0, 4.32f), 2 },
		{ "HangingHerbs", Vector3(-1.35f, 2.58f, 4.28f), 10 },
		{ "KindlingCrate", Vector3(2.15f, 0, 4.9f), 5 },
	};
	for (const auto &row : table) {
		Node3D *found = group(row.name);
		ASSERT_NE(found, nullptr) << row.name;
		EXPECT_EQ(found->get_position(), row.position) << row.name;
		EXPECT_EQ(found->get_child_count(), row.pieces) << row.name;
	}
	// The seven groups and the door mat lie directly under the Homestead; the yard itself holds nothing
	// and never processes.
	EXPECT_EQ(homestead->get_child_count(), 8);
	// The mat is child 4, after four of the groups; building another group ahead of it shifts this
	// index.
	MeshInstance3D *mat = mesh_at(homestead, 4);
	ASSERT_NE(mat, nullptr);
	EXPECT_EQ(mat->get_position(), Vector3(0, 0.015f, 4.25f));
	EXPECT_EQ(yard->get_child_count(), 0);
	EXPECT_FALSE(yard->is_processing());

	// Kindling sticks lean 0.3 and 0.6 rad in turn.
	Node3D *crate = group("KindlingCrate");
	for (int k = 0; k < 4; k++) {
		EXPECT_NEAR(mesh_at(crate, 1 + k)->get_rotation().x, k % 2 == 0 ? 0.3f : 0.6f, 1e-6f) << k;
	}
}

TEST_F(CabinYardTest, TheWoodpileStacksSixLogsInRowsOfThreeTwoAndOne) {
	add_yard();
	// No frame has run yet: the pile must stand as soon as the scene has entered the tree.
	Node3D *pile = group("Woodpile");
	ASSERT_NE(pile, nullptr);
	ASSERT_EQ(pile->get_child_count(), 6);
	const Ref<Mesh> shared = mesh_at(pile, 0)->get_mesh();
	int per_row[3] = {};
	for (int i = 0; i < 6; i++) {
		MeshInstance3D *log = mesh_at(pile, i);
		EXPECT_EQ(log->get_mesh(), shared) << i;
		// Rows start at y 0.09 and rise by 0.16, so a log at y 0.25 gives row 1. Rounding absorbs
		// float error, and the two asserts keep the index inside per_row.
		const int row = static_cast<int>(std::lround((log->get_position().y - 0.09f) / 0.16f));
		ASSERT_GE(row, 0);
		ASSERT_LT(row, 3);
		per_row[row]++;
		// Lying along x: the cylinder's axis turned from y onto x.
		EXPECT_TRUE(log->get_global_transform().basis.get_column(1).normalized().is_equal_approx(Vector3(-1, 0, 0))) << i;
	}
	EXPECT_EQ(per_row[0], 3);
	EXPECT_EQ(per_row[1], 2);
	EXPECT_EQ(per_row[2], 1);
	// The top log sits over the middle of the bottom row.
	EXPECT_NEAR(mesh_at(pile, 5)->get_position().x, 0.02f, 1e-6f);
	EXPECT_NEAR(mesh_at(pile, 1)->get_position().x, 0.02f, 1e-6f);
	const Ref<CylinderMesh> log = shared;
	EXPECT_FLOAT_EQ(log->get_height(), 0.92f);
}

TEST_F(CabinYardTest, EachPotHasItsOwnPotLeavesFirstThenThreeFlowers) {
	add_yard();
	const Ref<Mesh> first_pot = mesh_at(group("FlowerPot0"), 0)->get_mesh();
	const Ref<Mesh> second_pot = mesh_at(group("FlowerPot1"), 0)->get_mesh();
	EXPECT_NE(first_pot, second_pot);
	Node3D *pot = group("FlowerPot1");
	const Ref<SphereMesh> leaves = mesh_at(pot, 1)->get_mesh();
	ASSERT_TRUE(leaves.is_valid());
	EXPECT_FLOAT_EQ(leaves->get_radius(), 0.15f);
	for (int k = 0; k < 3; k++) {
		// The flowers stand a third of a turn apart and each 0.015 higher than the last: k = 1
		// gives about (-0.04, 0.365, 0.069).
		const float a = 6.2831853f * static_cast<float>(k) / 3.0f;
		EXPECT_TRUE(mesh_at(pot, 2 + k)->get_position().is_equal_approx(Vector3(0.08f * std::cos(a), 0.35f + 0.015f * k, 0.08f * std::sin(a)))) << k;
	}
}

TEST_F(CabinYardTest, NothingIsBuiltWithoutTheHomesteadOrInTheEditor) {
	add_yard(false);
	tree_->step(2, 1.0 / 60.0);
	EXPECT_EQ(yard->get_child_count(), 0);
	EXPECT_EQ(yard->get_parent()->get_child_count(), 1);

	Node3D *scene = memnew(Node3D);
	homestead = memnew(Node3D);
	homestead->set_name("Homestead");
	scene->add_child(homestead);
	CabinYard *quiet = memnew(CabinYard);
	scene->add_child(quiet);
	// The hint is on only while the scene enters the tree. The two frames after it show that the
	// yard does not catch up later.
	standin::set_editor_hint(true);
	scene_root()->add_child(scene);
	standin::set_editor_hint(false);
	tree_->step(2, 1.0 / 60.0);
	EXPECT_EQ(homestead->get_child_count(), 0);
}
