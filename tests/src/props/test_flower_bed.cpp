/*
 * Checks a flower bed: the layout of its twelve heads, their opening and closing, and the dew,
 * bees and snow cover that come and go with the sky. Static functions turn time and rain into
 * targets, and these are tested without a scene. The bed then moves `open` and `dew` toward the
 * targets at a fixed rate, while bees and snow switch in the next frame, so the weather is set
 * first and frames are stepped after it.
 */
#include "props/flower_bed.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>

#include <cmath>

using namespace godot;

class FlowerBedTest : public WildlifeTest {
protected:
	FlowerBed *bed = nullptr;

	FlowerBed *add_bed() {
		bed = memnew(FlowerBed);
		bed->set_name("FlowerBed");
		scene_root()->add_child(bed);
		return bed;
	}
	// Needs add_sky to have run. The bed sees the new values only at the next step. Snow left out
	// means no snow, so a call also clears the snow of an earlier one.
	void weather(float p_time, float p_rain, float p_snow = 0.0f) {
		sky->time_of_day = p_time;
		sky->rain_amount = p_rain;
		sky->snow_amount = p_snow;
	}
};

TEST_F(FlowerBedTest, TwelveHeadsInThreeColouredRowsOverStemsAndLeaves) {
	add_bed();
	const Color rows[3] = { Color(0.8f, 0.24f, 0.22f), Color(0.92f, 0.76f, 0.24f), Color(0.6f, 0.34f, 0.74f) };
	// The index runs along four columns, then down three rows: c % 4 gives x, and the whole-number
	// c / 4 gives z and the colour. Head 7 is column 3 of row 1, at (0.6, 0.44, 0).
	for (int c = 0; c < 12; c++) {
		Node3D *head = bed->heads[c];
		ASSERT_NE(head, nullptr);
		EXPECT_EQ(head->get_name(), StringName(String("FlowerHead") + String::num_int64(c)));
		EXPECT_TRUE(head->get_position().is_equal_approx(Vector3((c % 4) * 0.4f - 0.6f, 0.44f, (c / 4) * 0.26f - 0.26f))) << c;
		MeshInstance3D *bloom = Object::cast_to<MeshInstance3D>(head->get_child(0));
		ASSERT_NE(bloom, nullptr);
		Ref<ArrayMesh> mesh = bloom->get_mesh();
		ASSERT_TRUE(mesh.is_valid());
		// Cup and three petals in one surface.
		EXPECT_EQ(mesh->get_surface_count(), 1);
		Ref<ShaderMaterial> toon = mesh->surface_get_material(0);
		ASSERT_TRUE(toon.is_valid());
		EXPECT_EQ(Color(toon->get_shader_parameter("albedo")), rows[c / 4]) << c;
		EXPECT_FLOAT_EQ(float(toon->get_shader_parameter("rim")), 0.3f);
	}
	MultiMeshInstance3D *stems = Object::cast_to<MultiMeshInstance3D>(bed->get_node_or_null(NodePath("Stems")));
	MultiMeshInstance3D *leaves = Object::cast_to<MultiMeshInstance3D>(bed->get_node_or_null(NodePath("Leaves")));
	ASSERT_NE(stems, nullptr);
	ASSERT_NE(leaves, nullptr);
	EXPECT_EQ(stems->get_multimesh()->get_instance_count(), 12);
	EXPECT_EQ(leaves->get_multimesh()->get_instance_count(), 24);
	EXPECT_TRUE(stems->get_multimesh()->get_instance_transform(5).origin.is_equal_approx(Vector3(-0.2f, 0.27f, 0)));
	// Leaves come in pairs, so instance 11 is the second leaf of flower 5 and stands 0.05 to the
	// +x side of its stem.
	const Transform3D leaf = leaves->get_multimesh()->get_instance_transform(11);
	EXPECT_TRUE(leaf.origin.is_equal_approx(Vector3(-0.2f + 0.05f, 0.25f, 0)));
	EXPECT_TRUE(leaf.basis.get_scale().is_equal_approx(Vector3(0.077f, 0.0126f, 0.035f)));
	// Dew on the even flowers, hidden until morning; the bees and the snow cover hidden too.
	for (int i = 0; i < 6; i++) {
		// Drop i sits on flower 2 * i: drop 3 is on flower 6, at x = 0.2 + 0.05 and z = 0 + 0.04.
		const int k = 2 * i;
		EXPECT_TRUE(bed->dew_drops[i]->get_position().is_equal_approx(Vector3((k % 4) * 0.4f - 0.6f + 0.05f, 0.48f, (k / 4) * 0.26f - 0.26f + 0.04f))) << i;
		EXPECT_FALSE(bed->dew_drops[i]->is_visible());
	}
	EXPECT_EQ(bed->bees[1]->get_name(), StringName("Bee1"));
	EXPECT_FALSE(bed->bees[0]->is_visible());
	EXPECT_FALSE(bed->snow_cover->is_visible());
}

TEST_F(FlowerBedTest, TheHeadsOpenByDayAndCloseAtNightAndInRain) {
	struct Case {
		float time, rain, target;
	};
	// Both 0.26 and 0.74 still count as day, and just outside them the target falls to 0.15. Full
	// rain multiplies by 0.3, which gives 0.3 by day and 0.15 * 0.3 = 0.045 at night.
	const Case cases[] = {
		{ 0.26f, 0.0f, 1.0f },
		{ 0.74f, 0.0f, 1.0f },
		{ 0.2599f, 0.0f, 0.15f },
		{ 0.7401f, 0.0f, 0.15f },
		{ 0.5f, 1.0f, 0.3f },
		{ 0.9f, 1.0f, 0.045f },
	};
	for (const Case &c : cases) {
		EXPECT_NEAR(FlowerBed::open_target(c.time, c.rain), c.target, 1e-6f) << c.time << " " << c.rain;
	}

	add_sky();
	add_bed();
	weather(0.5f, 1.0f);
	step(1);
	// A plain step of 0.6 per second from fully open.
	EXPECT_NEAR(bed->get_open(), 1.0f - 0.6f / 60.0f, 1e-6f);
	// These frames could move the value by 1.2, but only 0.69 is left, so it has to stop on the
	// target and not run past it.
	step(120);
	EXPECT_FLOAT_EQ(bed->get_open(), 0.3f);
	EXPECT_NEAR(bed->heads[7]->get_scale().x, 0.545f, 1e-6f);
	const float t = bed->time;
	// The head's index is part of the phase, so neighbouring heads sway out of step.
	EXPECT_NEAR(bed->heads[7]->get_rotation().x, 0.05f * std::sin(1.4f * t + 7.0f), 1e-5f);
	EXPECT_NEAR(bed->heads[7]->get_rotation().z, 0.05f * std::sin(1.1f * t + 1.7f * 7.0f), 1e-5f);
}

TEST_F(FlowerBedTest, DewBeadsOnlyInTheEarlyMorningAndOnlyPastItsThreshold) {
	struct Case {
		float time, rain, target;
	};
	// The target is zero at 0.23 and 0.37 and full at 0.30. Rain takes away its own share, so half
	// rain leaves half the dew.
	const Case cases[] = { { 0.23f, 0.0f, 0.0f }, { 0.37f, 0.0f, 0.0f }, { 0.30f, 0.0f, 1.0f }, { 0.30f, 0.5f, 0.5f }, { 0.30f, 1.0f, 0.0f }, { 0.5f, 0.0f, 0.0f } };
	for (const Case &c : cases) {
		EXPECT_NEAR(FlowerBed::dew_target(c.time, c.rain), c.target, 1e-6f) << c.time << " " << c.rain;
	}

	add_sky();
	add_bed();
	weather(0.30f, 0.0f);
	// 0.5 per second: past 0.08 after ten frames.
	step(9);
	// Nine steps give 0.075, still under the limit. The tenth gives 0.083, and the six drops
	// appear together.
	EXPECT_NEAR(bed->dew, 9.0f * 0.5f / 60.0f, 1e-6f);
	EXPECT_EQ(bed->get_dew_visible(), 0);
	step(1);
	EXPECT_GT(bed->dew, 0.08f);
	EXPECT_EQ(bed->get_dew_visible(), 6);
	EXPECT_NEAR(bed->dew_drops[3]->get_scale().x, 0.4f + 0.6f * bed->dew, 1e-6f);
	weather(0.5f, 0.0f);
	step(60);
	EXPECT_EQ(bed->get_dew_visible(), 0);
	EXPECT_FALSE(bed->dew_drops[0]->is_visible());
}

TEST_F(FlowerBedTest, BeesCircleOnFineDaysAndSnowCoversTheBed) {
	add_sky();
	add_bed();
	struct Case {
		float time, rain, snow;
		int bees;
		bool covered;
	};
	// Bees need a time strictly between 0.29 and 0.7, rain below 0.3 and snow of no more than 0.5.
	// The snow cover appears past that same 0.5, so the last two rows switch both at once.
	const Case cases[] = {
		{ 0.5f, 0.0f, 0.0f, 2, false },
		{ 0.5f, 0.3f, 0.0f, 0, false },
		{ 0.5f, 0.2999f, 0.0f, 2, false },
		{ 0.29f, 0.0f, 0.0f, 0, false },
		{ 0.2901f, 0.0f, 0.0f, 2, false },
		{ 0.7f, 0.0f, 0.0f, 0, false },
		{ 0.5f, 0.0f, 0.5f, 2, false },
		{ 0.5f, 0.0f, 0.5001f, 0, true },
	};
	for (const Case &c : cases) {
		weather(c.time, c.rain, c.snow);
		step(1);
		SCOPED_TRACE(std::to_string(c.time) + " " + std::to_string(c.rain) + " " + std::to_string(c.snow));
		EXPECT_EQ(bed->get_bees_visible(), c.bees);
		EXPECT_EQ(bed->bees[1]->is_visible(), c.bees == 2);
		EXPECT_EQ(bed->get_snow_covered(), c.covered);
		EXPECT_EQ(bed->snow_cover->is_visible(), c.covered);
	}
	weather(0.5f, 0.0f);
	step(1);
	const float t = bed->time;
	// The second bee runs 2.1 rad ahead of the plain 1.4 * t, on an ellipse of 0.55 m by 0.35 m.
	const float a = 1.4f * t + 2.1f;
	EXPECT_TRUE(bed->bees[1]->get_position().is_equal_approx(Vector3(0.55f * std::cos(a), 0.55f + 0.08f * std::sin(2.4f * t + 1.0f), 0.35f * std::sin(a))));
	// The two wings take the same angle with opposite signs, so they beat as mirror images.
	EXPECT_NEAR(bed->bee_wings[1][0]->get_rotation().z, 0.8f * std::sin(26.0f * t + 1.0f), 1e-5f);
	EXPECT_NEAR(bed->bee_wings[1][1]->get_rotation().z, -0.8f * std::sin(26.0f * t + 1.0f), 1e-5f);
}

TEST_F(FlowerBedTest, WithoutASkyTheBedStaysOpenAndKeepsItsLastSnow) {
	add_bed();
	// Both fields are set by hand so that the frames below have something to change: `open` has to
	// climb back, while the snow flag has to stay and bring up the cover node.
	bed->open = 0.2f;
	bed->snow_covered = true;
	step(120);
	EXPECT_FLOAT_EQ(bed->get_open(), 1.0f);
	EXPECT_TRUE(bed->get_snow_covered());
	EXPECT_TRUE(bed->snow_cover->is_visible());
	// The bees fly here even though the bed is marked as covered; with no sky the flag does not
	// send them away.
	EXPECT_EQ(bed->get_bees_visible(), 2);
	// A sky that turns up later is found and used.
	add_sky()->time_of_day = 0.9f;
	// One frame with the new sky replaces the kept snow flag, and 0.9 is a night time, so the
	// heads start to close.
	step(1);
	EXPECT_FALSE(bed->get_snow_covered());
	EXPECT_LT(bed->get_open(), 1.0f);
}
