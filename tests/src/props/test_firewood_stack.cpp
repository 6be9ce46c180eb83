/*
 * Checks that a woodpile settles on the terrain, draws its logs through a single multimesh and
 * shows its snow cap according to the sky's snow_amount. The pile is examined once after it is
 * added; the snow needs a step after every change, because the cover is updated by the running
 * frame.
 */
#include "props/firewood_stack.h"
#include "props/meadow_life_fixture.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

using namespace godot;

TEST_F(MeadowLifeTest, TheWoodpileIsOneDrawOfTwentyFourLogsAndWearsSnowOnlyAboveThePointThreeFive) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	FirewoodStack *stack = add_named<FirewoodStack>("FirewoodStack", Vector3(25.2f, 2.0f, -7.2f));
	EXPECT_FLOAT_EQ(stack->get_global_position().y, terrain->height_at(25.2f, -7.2f));
	EXPECT_EQ(stack->get_log_count(), 24);
	EXPECT_TRUE(stack->is_axe_embedded());
	MultiMeshInstance3D *logs = Object::cast_to<MultiMeshInstance3D>(stack->get_node_or_null(NodePath("Logs")));
	ASSERT_NE(logs, nullptr);
	EXPECT_TRUE(logs->get_material_override().is_valid());
	Ref<MultiMesh> multi = logs->get_multimesh();
	ASSERT_EQ(multi->get_instance_count(), 24);
	EXPECT_TRUE(multi->get_instance_transform(0).origin.is_equal_approx(Vector3(-0.42f, 0.065f, 0)));
	EXPECT_NEAR(multi->get_instance_transform(15).origin.x, 0.475f, 1e-6f);
	// The last log lies 0.295 − 0.065 = 0.23 m above the first.
	EXPECT_NEAR(multi->get_instance_transform(23).origin.y, 0.295f, 1e-6f);
	// Every log lies along z.
	EXPECT_TRUE(multi->get_instance_transform(9).basis.xform(Vector3(0, 1, 0)).is_equal_approx(Vector3(0, 0, 1)));

	// Without a sky there is no snow to read, and the pile stays bare.
	step();
	EXPECT_FALSE(stack->is_snow_covered());
	add_sky();
	// The second 0.35 comes after full snow: the cap goes away at the same bound at which it
	// appears, with no memory of having been covered.
	const struct {
		float snow;
		bool covered;
	} table[] = { { 0.35f, false }, { 0.3501f, true }, { 1.0f, true }, { 0.35f, false }, { 0.0f, false } };
	for (const auto &row : table) {
		sky->snow_amount = row.snow;
		step();
		EXPECT_EQ(stack->is_snow_covered(), row.covered) << row.snow;
		EXPECT_EQ(stack->snow_cap->is_visible(), row.covered) << row.snow;
	}
}
