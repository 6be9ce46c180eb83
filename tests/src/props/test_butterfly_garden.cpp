/*
 * Steps a garden until butterfly 0 lands, times its rest, then puts a player beside it and checks
 * that none land for 900 frames.
 */
#include "props/butterfly_garden.h"
#include "props/meadow_life_fixture.h"

using namespace godot;

TEST_F(MeadowLifeTest, ButterflyZeroLandsOnItsSpotRestsAndFliesOffUnlessSomeoneIsNear) {
	ButterflyGarden *garden = add_named<ButterflyGarden>("ButterflyGarden", Vector3(4, 0, -3));
	ASSERT_EQ(garden->get_child_count(), 3);
	EXPECT_TRUE(garden->butterflies[2]->get_position().is_equal_approx(Vector3(0.4f, 0.8f, 0.2f)));
	int landed_at = -1;
	// Stops at the first landing, so the steps that follow are counted from that frame.
	for (int frame = 1; frame <= 600 && landed_at < 0; frame++) {
		step();
		EXPECT_EQ(garden->get_visible_count(), 3);
		if (garden->landed[0]) {
			landed_at = frame;
		}
	}
	ASSERT_GT(landed_at, 0);
	EXPECT_GT(landed_at, 132);
	EXPECT_EQ(garden->get_landed_count() >= 1, true);
	// It settles onto the spot and rests there 2.5 s, wings folded back.
	step(140);
	EXPECT_TRUE(garden->landed[0]);
	// The spot is relative to the garden, which stands at x 4.
	EXPECT_LT(garden->flight_pos[0].distance_to(Vector3(0.45f, 0.48f, 0)), 1e-3f);
	EXPECT_FLOAT_EQ(garden->butterfly_wings[0][0]->get_rotation().y, -1.2f);
	// At 60 frames a second, 140 frames are 2.33 s, still resting, and 151 are 2.52 s, just past
	// it.
	step(11);
	EXPECT_FALSE(garden->landed[0]);

	// Someone standing by the spots keeps all three up.
	add_player(garden->get_global_position() + Vector3(0, 0.6f, 0));
	for (int i = 0; i < 900; i++) {
		step();
		EXPECT_EQ(garden->get_landed_count(), 0);
	}
	EXPECT_EQ(garden->get_count(), 3);
}
