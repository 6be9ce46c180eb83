/*
 * Runs the easing functions over tables of inputs and expected results, then shows and scales a
 * small array of dew drops. The tables for stepping, hinge, smoothstep and bell hold independent
 * rows. The dew table is a sequence instead: the drops carry visibility and scale from row to row,
 * so its order matters.
 */
#include "kit/easing.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace godot;

TEST(WildlifeKit, EasingFormsStepAndLand) {
	// A step moves by rate * dt: 0 + 2 * 0.1 = 0.2. From 0.9 the same step would reach 1.1, so it
	// lands on 1.
	const struct {
		float value, target, rate, dt, expected;
	} steps[] = {
		{ 0.0f, 1.0f, 2.0f, 0.1f, 0.2f },
		{ 1.0f, 0.0f, 2.0f, 0.1f, 0.8f },
		{ 0.9f, 1.0f, 2.0f, 0.1f, 1.0f },
		{ 0.5f, 0.5f, 2.0f, 0.1f, 0.5f },
		{ 0.3f, 0.7f, 0.0f, 0.1f, 0.3f },
	};
	for (const auto &row : steps) {
		EXPECT_FLOAT_EQ(ease_toward(row.value, row.target, row.rate, row.dt), row.expected) << row.value << " -> " << row.target;
	}
	// Landing is exact, not within a rounding error.
	EXPECT_EQ(ease_toward(0.95f, 1.0f, 0.18f, 1.0f), 1.0f);

	const float k = 2.0f;
	const float dt = 1.0f / 60.0f;
	EXPECT_EQ(ease_exp(0.2f, 0.45f, k, dt), 0.2f + (0.45f - 0.2f) * (1.0f - std::exp(-k * dt)));
	EXPECT_EQ(ease_exp(0.2f, 0.45f, 0.0f, dt), 0.2f);
	// The exponential vanishes here, but adding the difference back may still round, hence the
	// tolerance.
	EXPECT_NEAR(ease_exp(0.2f, 0.45f, 1000.0f, 1.0f), 0.45f, 1e-6f);
}

TEST(WildlifeKit, AHingeStepsTowardItsTargetAndStopsAtItsEnds) {
	// The target only picks the direction: 0.2 heading for 0.6 with step 5 runs on to the end at
	// 1.
	const struct {
		float progress, target, step, expected;
	} steps[] = {
		{ 0.0f, 1.0f, 0.25f, 0.25f },
		{ 1.0f, 0.0f, 0.25f, 0.75f },
		{ 0.9f, 1.0f, 0.25f, 1.0f },
		{ 0.1f, 0.0f, 0.25f, 0.0f },
		{ 0.4f, 1.0f, 0.0f, 0.4f },
		{ 0.2f, 0.6f, 5.0f, 1.0f },
	};
	for (const auto &row : steps) {
		EXPECT_FLOAT_EQ(hinge_step(row.progress, row.target, row.step), row.expected) << row.progress << " -> " << row.target;
	}

	const struct {
		float progress, eased;
	} poses[] = { { 0.0f, 0.0f }, { 0.25f, 0.15625f }, { 0.5f, 0.5f }, { 0.75f, 0.84375f }, { 1.0f, 1.0f } };
	for (const auto &row : poses) {
		EXPECT_FLOAT_EQ(smoothstep_unit(row.progress), row.eased) << row.progress;
	}
}

TEST(WildlifeKit, TheMorningDewBellRisesAndFallsBetweenItsOpenEnds) {
	// The bell spans 0.23 to 0.37. At 0.265 a quarter has passed, and sin(pi / 4) = 0.7071.
	const struct {
		float time, expected;
	} bell[] = { { 0.0f, 0.0f }, { 0.23f, 0.0f }, { 0.265f, 0.7071f }, { 0.30f, 1.0f }, { 0.335f, 0.7071f }, { 0.37f, 0.0f }, { 0.5f, 0.0f }, { -0.3f, 0.0f } };
	for (const auto &row : bell) {
		EXPECT_NEAR(morning_dew_bell(row.time), row.expected, 1e-4f) << row.time;
	}
	EXPECT_EQ(morning_dew_bell(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(WildlifeKit, DewDropsShowPastTheirThresholdAndGrowWithTheDew) {
	MeshInstance3D *drops[3] = { memnew(MeshInstance3D), nullptr, memnew(MeshInstance3D) };
	// Scale follows 0.4 + 0.6 * dew, so 0.0801 gives 0.44806. The empty slot is not counted, and
	// 0.08 itself still hides.
	const struct {
		float dew;
		int shown;
		float scale;
	} steps[] = { { 0.5f, 2, 0.7f }, { 0.08f, 0, 0.7f }, { 0.0801f, 2, 0.44806f }, { 1.0f, 2, 1.0f }, { 0.0f, 0, 1.0f } };
	for (const auto &row : steps) {
		EXPECT_EQ(show_dew_drops(drops, 3, row.dew), row.shown) << row.dew;
		EXPECT_EQ(drops[2]->is_visible(), row.shown > 0) << row.dew;
		// A hidden drop keeps the scale it last had.
		EXPECT_NEAR(drops[0]->get_scale().y, row.scale, 1e-5f) << row.dew;
	}
	memdelete(drops[0]);
	memdelete(drops[2]);
}
