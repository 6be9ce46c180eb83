/*
 * Checks a pumpkin patch first as built geometry and then as something driven by the sky. The
 * build test compares positions and sizes with formulas based on each pumpkin's size, while the
 * other tests write time, snow or rain into the sky, step, and read the patch's getters next to
 * the nodes they govern. Dew carries over from frame to frame, so the order of the weather changes
 * matters there.
 */
#include "props/pumpkins.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

#include <cmath>

using namespace godot;

class PumpkinsTest : public WildlifeTest {
protected:
	Pumpkins *patch = nullptr;

	Pumpkins *add_patch() {
		patch = memnew(Pumpkins);
		patch->set_name("Pumpkins");
		scene_root()->add_child(patch);
		return patch;
	}
};

TEST_F(PumpkinsTest, FourPumpkinsInARingOfLeavesTheLargestCarved) {
	add_patch();
	const float sizes[4] = { 0.34f, 0.24f, 0.20f, 0.16f };
	for (int k = 0; k < 4; k++) {
		Node3D *pumpkin = patch->pumpkins[k];
		EXPECT_EQ(pumpkin->get_name(), StringName(String("Pumpkin") + String::num_int64(k)));
		// The body must stay the first child of its pumpkin, as the mesh is reached by index and
		// not by name.
		Ref<ArrayMesh> body = Object::cast_to<MeshInstance3D>(pumpkin->get_child(0))->get_mesh();
		ASSERT_TRUE(body.is_valid());
		EXPECT_EQ(body->get_surface_count(), 1);
		// Three lobes resting on the ground: the body spans 0 to 1.24 s in height.
		const AABB box = body->get_aabb();
		EXPECT_NEAR(box.position.y, 0.0f, 1e-5f) << k;
		// For the largest pumpkin this is 1.24 * 0.34 = 0.4216 m. Its snow cap sits lower, at 0.98
		// * 0.34 = 0.3332 m, and so sinks into the top.
		EXPECT_NEAR(box.size.y, 1.24f * sizes[k], 1e-5f) << k;
		EXPECT_FALSE(patch->snow_caps[k]->is_visible());
		EXPECT_TRUE(patch->snow_caps[k]->get_position().is_equal_approx(Vector3(0, 0.98f * sizes[k], 0)));
	}
	for (MeshInstance3D *glow : patch->glow_boxes) {
		EXPECT_EQ(glow->get_parent(), patch->pumpkins[0]);
		EXPECT_FALSE(glow->is_visible());
	}
	for (int j = 0; j < 5; j++) {
		// Five drops share four pumpkins, so drop 4 wraps round to pumpkin 0, at height 0.3 + 0.04
		// * (4 % 3) = 0.34.
		EXPECT_EQ(patch->dew_drops[j]->get_parent(), patch->pumpkins[j % 4]) << j;
		EXPECT_TRUE(patch->dew_drops[j]->get_position().is_equal_approx(Vector3(0.18f * std::cos(1.3f * j), 0.3f + 0.04f * (j % 3), 0.18f * std::sin(1.3f * j)))) << j;
	}
	MultiMeshInstance3D *leaves = Object::cast_to<MultiMeshInstance3D>(patch->get_node_or_null(NodePath("VineLeaves")));
	ASSERT_NE(leaves, nullptr);
	ASSERT_EQ(leaves->get_multimesh()->get_instance_count(), 7);
	const Transform3D leaf = leaves->get_multimesh()->get_instance_transform(3);
	// Leaf 3 stands for the ring: 2.7 radians round a circle of radius 0.85, lifted 0.04 off the
	// ground.
	EXPECT_TRUE(leaf.origin.is_equal_approx(Vector3(0.85f * std::cos(2.7f), 0.04f, 0.85f * std::sin(2.7f))));
	EXPECT_TRUE(leaf.basis.get_scale().is_equal_approx(Vector3(0.132f, 0.0154f, 0.088f)));
}

TEST_F(PumpkinsTest, TheFaceGlowsAtNightAndSnowCapsThePatch) {
	add_sky();
	add_patch();
	// The rows sit on and just past each limit. The face is lit before 0.24 and after 0.77, dark
	// at both values themselves, and the caps need snow above 0.45.
	struct Case {
		float time, snow;
		bool glow, caps;
	};
	const Case cases[] = {
		{ 0.2399f, 0.0f, true, false },
		{ 0.24f, 0.0f, false, false },
		{ 0.77f, 0.0f, false, false },
		{ 0.7701f, 0.0f, true, false },
		{ 0.5f, 0.45f, false, false },
		{ 0.5f, 0.4501f, false, true },
	};
	for (const Case &c : cases) {
		sky->time_of_day = c.time;
		sky->snow_amount = c.snow;
		// One patch goes through all the rows, so a single frame must also undo what the previous
		// row switched on.
		step(1);
		EXPECT_EQ(patch->get_glow_on(), c.glow) << c.time;
		EXPECT_EQ(patch->glow_boxes[2]->is_visible(), c.glow) << c.time;
		EXPECT_EQ(patch->get_snow_covered(), c.caps) << c.snow;
		EXPECT_EQ(patch->snow_caps[3]->is_visible(), c.caps) << c.snow;
	}
}

TEST_F(PumpkinsTest, MorningDewIsCappedByTheRainAndShowsAllOrNothing) {
	add_sky();
	add_patch();
	sky->time_of_day = 0.30f;
	sky->rain_amount = 0.5f;
	for (int frame = 0; frame < 120; frame++) {
		step(1);
		const int shown = patch->get_dew_visible();
		EXPECT_TRUE(shown == 0 || shown == 5) << shown;
		// Checked on each frame of the rise, so the drops must appear together once dew passes
		// 0.08 and a partial count fails.
		EXPECT_EQ(shown == 5, patch->dew > 0.08f);
	}
	// Half rain holds the dew at 0.5 even in the morning; full rain below brings the cap to 0 and
	// has to remove dew already there.
	EXPECT_NEAR(patch->dew, 0.5f, 1e-5f);
	EXPECT_NEAR(patch->dew_drops[4]->get_scale().x, 0.7f, 1e-5f);
	sky->rain_amount = 1.0f;
	step(120);
	EXPECT_FLOAT_EQ(patch->dew, 0.0f);
	EXPECT_EQ(patch->get_dew_visible(), 0);
	// Without a sky the dew dries and the face and caps keep their state.
	patch->glow_on = true;
	patch->dew = 0.6f;
	// At time 0.30 a sky would turn the face off, so the glow surviving this frame shows that the
	// patch left it alone.
	sky->queue_free();
	step(1);
	EXPECT_TRUE(patch->get_glow_on());
	EXPECT_LT(patch->dew, 0.6f);
}
