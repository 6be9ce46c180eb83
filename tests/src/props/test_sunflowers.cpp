/*
 * Checks how a patch of six sunflowers is built and how its heads and bees answer the sky. Frame
 * processing is switched off, so advance() alone moves the clock and the easing, by exactly the
 * time passed in. The blocks build on each other: each starts from the head angles, clock and sky
 * values the one before left behind.
 */
#include "props/sunflowers.h"
#include "props/weather_scenery_fixture.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

#include <cmath>

using namespace godot;

TEST_F(WeatherSceneryTest, SunflowersFollowTheSunAndBeesKeepToFairDays) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_sky();
	Sunflowers *flowers = add_prop<Sunflowers>("Sunflowers", Vector3(33, 5, 25));
	flowers->set_process(false);
	EXPECT_FLOAT_EQ(flowers->get_global_position().y, terrain->height_at(33, 25));
	EXPECT_TRUE(flowers->get_sun_up());
	// The bees stay hidden until the first advance, even though the sun is already up.
	EXPECT_EQ(flowers->get_bees_visible(), 0);
	MultiMeshInstance3D *leaves = Object::cast_to<MultiMeshInstance3D>(flowers->get_node_or_null(NodePath("Leaves")));
	MultiMeshInstance3D *stems = Object::cast_to<MultiMeshInstance3D>(flowers->get_node_or_null(NodePath("Stems")));
	ASSERT_NE(leaves, nullptr);
	ASSERT_NE(stems, nullptr);
	EXPECT_EQ(stems->get_multimesh()->get_instance_count(), 6);
	ASSERT_EQ(leaves->get_multimesh()->get_instance_count(), 18);
	// Turned, then scaled along the patch's axes: a flat ellipsoid along x whatever the turn.
	const Basis leaf = leaves->get_multimesh()->get_instance_transform(7).basis;
	// A scale applied after the turn multiplies the rows of the basis, so their lengths are the
	// three scales whatever the angle. Scaling before the turn would show up in the columns
	// instead.
	EXPECT_NEAR(leaf.rows[0].length(), 0.143f, 1e-5f);
	EXPECT_NEAR(leaf.rows[1].length(), 0.021f, 1e-5f);
	EXPECT_NEAR(leaf.rows[2].length(), 0.0715f, 1e-5f);
	// Twelve petals merged into one mesh per head.
	Node3D *head = Object::cast_to<Node3D>(flowers->get_node_or_null(NodePath("Sunflower5/Head")));
	ASSERT_NE(head, nullptr);
	EXPECT_EQ(head, flowers->heads[5]);
	const Ref<ArrayMesh> petals = Object::cast_to<MeshInstance3D>(head->get_child(1))->get_mesh();
	ASSERT_TRUE(petals.is_valid());
	EXPECT_EQ(petals->get_surface_count(), 1);

	// The pitch is -0.1 - 0.2 * sin over the day from 0.25 to 0.75: at 0.375 a quarter of it has
	// passed, giving about -0.241, and noon gives -0.3. Both ends of that span already count as
	// sun down and share one resting pose.
	const struct {
		float time_of_day;
		float yaw;
		float pitch;
		bool sun_up;
	} table[] = {
		{ 0.375f, -0.575f, -0.1f - 0.2f * std::sin(3.14159f * 0.25f), true },
		{ 0.5f, 0.0f, -0.3f, true },
		{ 0.25f, -1.15f, -0.55f, false },
		{ 0.75f, -1.15f, -0.55f, false },
	};
	for (const auto &row : table) {
		SCOPED_TRACE(row.time_of_day);
		sky->time_of_day = row.time_of_day;
		// A 2 s frame lands both on their targets at once.
		flowers->advance(2.0f);
		// Over 2 s the easing shares come to 0.7 * 2 = 1.4 and 0.5 * 2 = 1.0. Landing exactly on
		// the yaw shows that a share above 1 doesn't overshoot.
		EXPECT_NEAR(flowers->get_head_yaw(), row.yaw, 1e-5f);
		EXPECT_NEAR(flowers->get_head_pitch(), row.pitch, 1e-5f);
		EXPECT_EQ(flowers->get_sun_up(), row.sun_up);
		for (int i = 0; i < 6; i++) {
			EXPECT_NEAR(flowers->heads[i]->get_rotation().y, row.yaw + 0.05f * i, 1e-5f) << i;
			EXPECT_NEAR(flowers->heads[i]->get_rotation().x, row.pitch, 1e-5f) << i;
		}
		EXPECT_EQ(flowers->get_bees_visible(), row.sun_up ? 2 : 0);
	}

	// Easing: a short frame moves the yaw 0.7·dt and the pitch 0.5·dt of the way.
	sky->time_of_day = 0.5f;
	// The heads start from the resting pose of the last row. With noon as the target, 0.1 s takes
	// the yaw from -1.15 to -1.0695 and the pitch from -0.55 to -0.5375.
	flowers->advance(0.1f);
	EXPECT_NEAR(flowers->get_head_yaw(), -1.15f + 0.07f * 1.15f, 1e-5f);
	EXPECT_NEAR(flowers->get_head_pitch(), -0.55f + 0.05f * 0.25f, 1e-5f);

	// Bees need rain below 0.3 and snow below 0.2; reaching either limit hides both of them.
	const struct {
		float rain;
		float snow;
		int bees;
	} weather[] = { { 0.29f, 0.0f, 2 }, { 0.3f, 0.0f, 0 }, { 0.0f, 0.19f, 2 }, { 0.0f, 0.2f, 0 } };
	for (const auto &row : weather) {
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		flowers->advance(0.1f);
		EXPECT_EQ(flowers->get_bees_visible(), row.bees) << row.rain << " " << row.snow;
		EXPECT_EQ(flowers->bees[0]->is_visible(), row.bees == 2);
		EXPECT_EQ(flowers->bees[1]->is_visible(), row.bees == 2);
	}
	const float c = flowers->clock;
	sky->rain_amount = 0.0f;
	sky->snow_amount = 0.0f;
	// A frame of zero length updates the bees for the cleared weather but leaves the clock at c,
	// so the expected place on the second bee's loop can be worked out from it.
	flowers->advance(0.0f);
	EXPECT_TRUE(flowers->bees[1]->get_position().is_equal_approx(Vector3(0.6f + 0.25f * std::cos(1.3f * c + 2.2f), 1.3f + 0.08f * std::sin(2.0f * c + 1.0f), 0.1f + 0.2f * std::sin(1.3f * c + 2.2f))));
}
