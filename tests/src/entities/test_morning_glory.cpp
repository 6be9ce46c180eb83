/*
 * Checks the vine's built geometry, then its static opening and dew targets at chosen times and
 * rain levels, then the eased state that follows those targets over simulated frames. One sky is
 * shared by the whole test, so each block starts from the time, rain and bloom left by the one
 * before.
 */
#include "entities/living_plants_fixture.h"
#include "entities/morning_glory.h"

using namespace godot;

TEST_F(LivingPlantsTest, MorningGloryOpensInTheMorningWithDewAndBees) {
	add_sky();
	MorningGlory *vine = memnew(MorningGlory);
	vine->set_name("MorningGlory");
	vine->set_rotation(Vector3(0, 1.0f, 0));
	scene_root()->add_child(vine);
	EXPECT_TRUE(vine->get_rotation().is_equal_approx(Vector3(0, -0.7854f, 0)));
	EXPECT_EQ(vine->stems_multimesh->get_instance_count(), 15);
	EXPECT_EQ(vine->leaves_multimesh->get_instance_count(), 30);

	const struct {
		float time;
		// An opening of -1 marks a time at which only the dew target is compared.
		float opening, dew;
	} targets[] = {
		{ 0.22f, 0.0f, 0.0f },
		{ 0.56f, 0.0f, 0.0f },
		{ 0.23f, -1.0f, 0.0f },
		{ 0.37f, -1.0f, 0.0f },
		{ 0.39f, 1.0f, 0.0f },
		{ 0.30f, -1.0f, 1.0f },
	};
	for (const auto &row : targets) {
		sky->time_of_day = row.time;
		if (row.opening >= 0.0f) {
			EXPECT_NEAR(MorningGlory::opening_target(sky), row.opening, 1e-4f) << row.time;
		}
		EXPECT_NEAR(MorningGlory::dew_target(sky), row.dew, 1e-4f) << row.time;
	}
	sky->rain_amount = 1.0f;
	sky->time_of_day = 0.39f;
	EXPECT_NEAR(MorningGlory::opening_target(sky), 0.15f, 1e-4f);
	EXPECT_EQ(MorningGlory::dew_target(sky), 0.0f);
	sky->rain_amount = 0.0f;

	step(1);
	EXPECT_NEAR(vine->get_flower_open(), 0.55f / 60.0f, 1e-5f);
	step(59);
	EXPECT_NEAR(vine->get_flower_open(), 0.55f, 1e-3f);
	EXPECT_EQ(vine->get_open_flowers(), 6);
	EXPECT_EQ(vine->get_bees_visible(), 2);
	// At 0.55 per second two seconds would give 1.10, so the exact comparison shows the value
	// stops at 1.
	step(60);
	EXPECT_EQ(vine->get_flower_open(), 1.0f);
	sky->rain_amount = 0.25f;
	step(1);
	EXPECT_EQ(vine->get_bees_visible(), 0);
	EXPECT_EQ(vine->get_open_flowers(), 6);

	sky->rain_amount = 0.0f;
	sky->time_of_day = 0.30f;
	step(180);
	EXPECT_EQ(vine->get_dew_visible(), 6);
}
