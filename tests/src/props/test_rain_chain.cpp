#include "props/homestead_scenery_fixture.h"
#include "props/rain_chain.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>

#include <cmath>
#include <cstdlib>

using namespace godot;

// ---- Rain chain --------------------------------------------------------------------------------------

TEST_F(HomesteadSceneryTest, SteadyRainSoaksTheChainInUnderOneAndAHalfSeconds) {
	add_sky()->rain_amount = 1.0f;
	RainChain *chain = add_prop<RainChain>("RainChain");
	// 0.7 per second: 85 frames leave it just short, the 86th lands on 1.
	run(85);
	EXPECT_LT(chain->get_wet_level(), 1.0f);
	EXPECT_GT(chain->get_wet_level(), 0.98f);
	run(1);
	EXPECT_EQ(chain->get_wet_level(), 1.0f);
	run(1);
	EXPECT_EQ(chain->get_bead_visible(), 8);
	EXPECT_EQ(chain->beads_mm->get_visible_instance_count(), 8);
	EXPECT_TRUE(chain->get_trickle_playing());
	EXPECT_FLOAT_EQ(chain->trickle_player->get_volume_db(), -13.0f);
	EXPECT_FLOAT_EQ(chain->get_sway_amp(), 0.061f);
	EXPECT_NEAR(chain->chain_root->get_rotation().x, 0.55f * 0.061f * std::sin(0.9f * chain->clock), 1e-6f);
	EXPECT_NEAR(chain->chain_root->get_rotation().z, 0.061f * std::sin(0.63f * chain->clock + 1.3f), 1e-6f);
	// The wet copper, written once the level settled.
	EXPECT_TRUE(chain->chain_mat->get_albedo().is_equal_approx(Color(0.34f, 0.21f, 0.12f, 1)));

	// Each bead falls 0.4 of the chain per second; bead 3 sits where its phase puts it.
	const float before = chain->bead_phase[3];
	run(30);
	float expected = before + 30 * 0.4f / 60.0f;
	expected -= std::floor(expected);
	EXPECT_NEAR(chain->bead_phase[3], expected, 1e-4f);
	const Vector3 at = chain->beads_mm->get_instance_transform(3).origin;
	const float p = chain->bead_phase[3];
	EXPECT_NEAR(at.y, -0.13f - 2.23f * p, 1e-5f);
	EXPECT_NEAR(Vector2(at.x, at.z).length(), 0.052f + 0.012f * std::sin(9.0f * p + 3.0f), 1e-5f);
}

TEST_F(HomesteadSceneryTest, TheWetLevelSetsHowManyBeadsRunAndWhenTheTrickleSounds) {
	SkyCycle *cycle = add_sky();
	RainChain *chain = add_prop<RainChain>("RainChain");
	struct Case {
		float wet;
		int beads;
		bool trickle;
	};
	// trunc(7·wet) + 2 beads above 0.12, at most 8; the trickle only above 0.06.
	const Case cases[] = { { 0.06f, 0, false }, { 0.07f, 0, true }, { 0.12f, 0, true }, { 0.13f, 2, true }, { 0.5f, 5, true }, { 0.9f, 8, true }, { 0.0f, 0, false } };
	for (const Case &c : cases) {
		// Holding the rain at the level keeps the easing on it.
		chain->wet_level = c.wet;
		cycle->rain_amount = c.wet;
		run(1);
		EXPECT_EQ(chain->get_bead_visible(), c.beads) << c.wet;
		EXPECT_EQ(chain->get_trickle_playing(), c.trickle) << c.wet;
		if (c.trickle) {
			EXPECT_NEAR(chain->trickle_player->get_volume_db(), 21.0f * c.wet - 34.0f, 1e-5f) << c.wet;
		}
	}
}

TEST_F(HomesteadSceneryTest, LandingBeadsSpreadRipplesInTurnAndEachRingFadesInTwoThirdsOfASecond) {
	SkyCycle *cycle = add_sky();
	RainChain *chain = add_prop<RainChain>("RainChain");
	chain->wet_level = 0.5f;
	cycle->rain_amount = 0.5f;
	for (int k = 0; k < 5; k++) {
		chain->bead_phase[k] = 0.2f;
	}
	// Four beads land in one frame: rings 0, 1, 2, then 0 again. Frames of 1/64 s keep the ages exact.
	for (int k = 0; k < 4; k++) {
		chain->bead_phase[k] = 0.9999f;
	}
	const float frame = 1.0f / 64.0f;
	run(1, frame);
	EXPECT_EQ(chain->next_ripple, 1);
	EXPECT_EQ(chain->get_active_ripples(), 3);
	for (int i = 0; i < 3; i++) {
		EXPECT_TRUE(chain->ripples[i]->is_visible()) << i;
	}
	const float a = 1.5f * frame;
	EXPECT_NEAR(chain->ripples[1]->get_scale().x, 1.25f * a + 0.35f, 1e-5f);
	EXPECT_NEAR(chain->ripple_mats[1]->get_albedo().a, 0.55f * (1.0f - a), 1e-5f);
	// A ring spreads for 2/3 s: still spreading after 42 frames, done at the 43rd, hidden at the 44th.
	run(41, frame);
	EXPECT_EQ(chain->get_active_ripples(), 3);
	run(1, frame);
	EXPECT_EQ(chain->get_active_ripples(), 0);
	EXPECT_TRUE(chain->ripples[2]->is_visible());
	EXPECT_EQ(chain->ripple_mats[2]->get_albedo().a, 0.0f);
	run(1, frame);
	EXPECT_FALSE(chain->ripples[2]->is_visible());
}

TEST_F(HomesteadSceneryTest, SnowFrostsTheCupsUnlessTheChainIsWet) {
	SkyCycle *cycle = add_sky();
	RainChain *chain = add_prop<RainChain>("RainChain");
	cycle->snow_amount = 1.0f;
	// 0.45 per second toward 1: past 0.32 after about 0.71 s.
	run(42);
	EXPECT_LT(chain->get_frost_level(), 0.32f);
	EXPECT_EQ(chain->frost_caps_mm->get_visible_instance_count(), 0);
	run(2);
	EXPECT_GT(chain->get_frost_level(), 0.32f);
	EXPECT_EQ(chain->frost_caps_mm->get_visible_instance_count(), 10);

	// A wet chain takes (1 − wet) of the frost target; a snow amount of 0.2 or less never frosts.
	chain->wet_level = 0.5f;
	cycle->rain_amount = 0.5f;
	run(300);
	EXPECT_NEAR(chain->get_frost_level(), 0.5f, 1e-5f);
	cycle->rain_amount = 0.0f;
	chain->wet_level = 0.0f;
	cycle->snow_amount = 0.2f;
	run(300);
	EXPECT_EQ(chain->get_frost_level(), 0.0f);
}

TEST_F(HomesteadSceneryTest, TheTrickleLoopsFourSecondsAndFadesIntoItsOwnStart) {
	const Ref<AudioStreamWAV> trickle = RainChain::make_trickle_sound();
	ASSERT_EQ(clip_length(trickle), 88200);
	EXPECT_EQ(trickle->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD);
	EXPECT_EQ(trickle->get_loop_begin(), 0);
	EXPECT_EQ(trickle->get_loop_end(), 88200);
	EXPECT_EQ(trickle->get_mix_rate(), 22050);
	int peak = 0;
	for (int i = 0; i < 88200; i++) {
		peak = std::max(peak, std::abs(int(clip_sample_at(trickle, i))));
	}
	// 0.62 of full scale at its loudest.
	EXPECT_NEAR(peak, 19840, 1);
	// The last 1599 samples fade out toward zero.
	for (int i = 88190; i < 88200; i++) {
		EXPECT_LE(std::abs(int(clip_sample_at(trickle, i))), 19840 * (88200 - i) / 1600 + 1) << i;
	}
	EXPECT_EQ(trickle->get_data(), RainChain::make_trickle_sound()->get_data());
}

TEST_F(HomesteadSceneryTest, WithoutASkyTheChainDriesAndIsSilent) {
	RainChain *chain = add_prop<RainChain>("RainChain");
	chain->wet_level = 0.5f;
	run(60);
	EXPECT_EQ(chain->get_wet_level(), 0.0f);
	EXPECT_FALSE(chain->get_trickle_playing());
	EXPECT_EQ(chain->get_frost_level(), 0.0f);
	// Found the frame it appears.
	add_sky()->rain_amount = 1.0f;
	run(2);
	EXPECT_GT(chain->get_wet_level(), 0.0f);
}
