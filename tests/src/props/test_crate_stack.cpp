/*
 * Checks that a stack of crates and barrels draws its repeated parts through four instanced nodes
 * and adds two single pieces after them. The test relies on child order: it reads the instanced
 * nodes as children 0 to 3, then samples a few transforms to confirm size, turn and placement.
 */
#include "props/crate_stack.h"
#include "props/decor_pattern_fixture.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/math.hpp>

using namespace godot;

TEST_F(DecorPatternTest, TheCrateStackDrawsItsRepeatedPiecesAsFourSizedMultiMeshes) {
	CrateStack *stack = Object::cast_to<CrateStack>(add_set("CrateStack", Vector3()));
	ASSERT_EQ(stack->get_child_count(), 6);
	const struct {
		const char *name;
		int count;
	} kinds[] = { { "Crates", 3 }, { "Slats", 3 }, { "Barrels", 2 }, { "Hoops", 4 } };
	// Twelve parts (3 + 3 + 2 + 4) come from these four nodes; with the two single pieces at 4 and
	// 5 that makes the six children.
	for (int i = 0; i < 4; i++) {
		MultiMeshInstance3D *node = Object::cast_to<MultiMeshInstance3D>(stack->get_child(i));
		ASSERT_NE(node, nullptr) << i;
		EXPECT_EQ(String(node->get_name()), String(kinds[i].name));
		Ref<MultiMesh> multi = node->get_multimesh();
		ASSERT_TRUE(multi.is_valid());
		EXPECT_EQ(multi->get_transform_format(), MultiMesh::TRANSFORM_3D);
		EXPECT_EQ(multi->get_instance_count(), kinds[i].count);
	}
	EXPECT_NE(piece(stack, 4), nullptr);
	EXPECT_NE(piece(stack, 5), nullptr);

	// The upper crate is scaled in its own axes, then turned: its x axis keeps the crate's width.
	Ref<MultiMesh> crates = Object::cast_to<MultiMeshInstance3D>(stack->get_child(0))->get_multimesh();
	const Transform3D upper = crates->get_instance_transform(1);
	// Scaling first and turning second leaves column 0 as the turned x axis times 0.46. In the
	// other order its length would mix in the crate's depth. A zero y component shows that the
	// turn is about the vertical.
	EXPECT_NEAR(upper.basis.get_column(0).length(), 0.46f, 1e-5f);
	EXPECT_NEAR(upper.basis.get_column(0).y, 0.0f, 1e-6f);
	EXPECT_TRUE(upper.origin.is_equal_approx(Vector3(-0.1f, 0.63f, 0.02f)));
	// Barrel 1's hoops are instances 2 and 3, at 0.1 and 0.34 m.
	Ref<MultiMesh> hoops = Object::cast_to<MultiMeshInstance3D>(stack->get_child(3))->get_multimesh();
	// Each barrel has two hoops, so barrel 1 starts at instance 2 * 1 = 2.
	EXPECT_TRUE(hoops->get_instance_transform(2).origin.is_equal_approx(Vector3(0.85f, 0.1f, 0.15f)));
	EXPECT_TRUE(hoops->get_instance_transform(3).origin.is_equal_approx(Vector3(0.85f, 0.34f, 0.15f)));
	EXPECT_TRUE(hoops->get_instance_transform(0).basis.get_scale().is_equal_approx(Vector3(0.205f, 0.02f, 0.205f)));
}
