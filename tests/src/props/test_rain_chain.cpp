// The homestead's weather scenery one by one: the rain chain, the rain gear, the reading corner, the
// weather station and the umbrella stand, each against an idle sky whose amounts the test sets.

#include "props/rain_chain.h"
#include "props/rain_gear.h"
#include "props/reading_corner.h"
#include "props/umbrella_stand.h"
#include "props/weather_station.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>

#include <cmath>
#include <cstdlib>

using namespace godot;

class HomesteadSceneryTest : public WildlifeTest {
protected:
	template <class T>
	T *add_prop(const char *p_name, const Vector3 &p_position = Vector3(), const Vector3 &p_rotation = Vector3()) {
		T *prop = memnew(T);
		prop->set_name(p_name);
		prop->set_position(p_position);
		prop->set_rotation(p_rotation);
		scene_root()->add_child(prop);
		return prop;
	}
	// p_frames frames of p_delta seconds each.
	void run(int p_frames, float p_delta = 1.0f / 60.0f) { step(p_frames, p_delta); }
};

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

// ---- Rain gear ---------------------------------------------------------------------------------------

TEST_F(HomesteadSceneryTest, TheBarrelFillsInRainSplashingOnlyAboveTwoTenths) {
	SkyCycle *cycle = add_sky();
	cycle->rain_amount = 1.0f;
	RainGear *gear = add_prop<RainGear>("RainGear");
	run(180);
	EXPECT_NEAR(gear->get_water_level(), 0.7f, 1e-4f);
	EXPECT_TRUE(gear->get_splashing());
	EXPECT_TRUE(gear->splash->is_emitting());
	run(182);
	EXPECT_EQ(gear->get_water_level(), 1.0f);
	EXPECT_NEAR(gear->water_surface->get_position().y, 0.75f, 1e-6f);

	struct Case {
		float rain;
		float change_per_second;
		bool splash;
	};
	const Case cases[] = { { 0.2f, 0.1f * 0.2f, false }, { 0.15f, -0.004f, false }, { 0.6f, 0.06f, true }, { 0.0f, -0.004f, false } };
	for (const Case &c : cases) {
		gear->barrel_level = 0.5f;
		cycle->rain_amount = c.rain;
		run(60);
		EXPECT_NEAR(gear->get_water_level(), 0.5f + c.change_per_second, 1e-4f) << c.rain;
		EXPECT_EQ(gear->get_splashing(), c.splash) << c.rain;
		EXPECT_EQ(gear->splash->is_emitting(), c.splash) << c.rain;
		EXPECT_NEAR(gear->water_surface->get_position().y, 0.55f * gear->get_water_level() + 0.2f, 1e-6f);
	}
	// Dry weather never takes it below 0.05.
	gear->barrel_level = 0.051f;
	run(60);
	EXPECT_EQ(gear->get_water_level(), 0.05f);
}

// ---- Reading corner ----------------------------------------------------------------------------------

TEST_F(HomesteadSceneryTest, TheLampGlowsEarlyAndLateAndTheTeaSteamsInTheMorning) {
	SkyCycle *cycle = add_sky();
	ReadingCorner *corner = add_prop<ReadingCorner>("ReadingCorner", Vector3(2, 0, 3), Vector3(0, 0.9f, 0.1f));
	EXPECT_TRUE(corner->get_rotation().is_equal_approx(Vector3(0, -1.5708f, 0)));
	struct Case {
		float time_of_day;
		bool lamp;
		bool steam;
	};
	const Case cases[] = { { 0.25f, true, true }, { 0.26f, false, true }, { 0.2f, true, false }, { 0.46f, false, false }, { 0.74f, false, false }, { 0.7401f, true, false }, { 0.3f, false, true } };
	for (const Case &c : cases) {
		cycle->time_of_day = c.time_of_day;
		run(1);
		EXPECT_EQ(corner->get_lamp_on(), c.lamp) << c.time_of_day;
		EXPECT_EQ(corner->lamp_glow->is_visible(), c.lamp) << c.time_of_day;
		EXPECT_EQ(corner->get_steam_on(), c.steam) << c.time_of_day;
		EXPECT_EQ(corner->tea_steam->is_emitting(), c.steam) << c.time_of_day;
		const float s = 0.92f + 0.08f * std::sin(2.1f * corner->clock);
		EXPECT_NEAR(corner->lamp_glow->get_scale().x, s, 1e-6f);
	}
}

// ---- Weather station ---------------------------------------------------------------------------------

TEST_F(HomesteadSceneryTest, TheStationsWindFollowsTheRainAlone) {
	SkyCycle *cycle = add_sky();
	WeatherStation *station = add_prop<WeatherStation>("WeatherStation");
	run(600);
	EXPECT_FLOAT_EQ(station->get_wind(), 0.6f);
	// 1.32 rad/s for ten seconds, never wrapped.
	EXPECT_NEAR(station->anemometer->get_rotation().y, 13.2f, 2e-3f);
	EXPECT_NEAR(station->windsock->get_rotation().z, -1.065f, 0.05f);
	EXPECT_NEAR(station->windsock->get_rotation().z, -1.065f + 0.05f * std::sin(2.2f * station->elapsed), 1e-5f);
	EXPECT_NEAR(station->vane->get_rotation().y, 0.4f + 0.9f * std::sin(0.35f * station->elapsed), 1e-5f);

	cycle->rain_amount = 1.0f;
	cycle->snow_amount = 1.0f;
	cycle->time_of_day = 0.9f;
	const float spun = station->anemometer->get_rotation().y;
	run(60);
	EXPECT_FLOAT_EQ(station->get_wind(), 4.0f);
	EXPECT_NEAR(station->anemometer->get_rotation().y - spun, 8.8f, 2e-3f);
	EXPECT_NEAR(station->windsock->get_rotation().z, -0.3f, 0.05f);
	// The jar fills at 0.08 a second and the thermometer falls at 0.05 toward 0.17.
	EXPECT_NEAR(station->get_rain_level(), 0.08f, 1e-5f);
	EXPECT_NEAR(station->get_temp_level(), 0.72f - 0.05f, 1e-5f);
	run(720);
	EXPECT_EQ(station->get_rain_level(), 1.0f);
	EXPECT_FLOAT_EQ(station->get_temp_level(), 0.17f);
	EXPECT_NEAR(station->rain_water->get_position().y, 0.46f, 1e-6f);
	// Above a level of 0.6 the water stands over the jar's rim at 0.34 m.
	EXPECT_NEAR(station->thermo_column->get_scale().y, 0.2f + 0.8f * 0.17f, 1e-6f);
}

TEST_F(HomesteadSceneryTest, WithoutASkyTheStationStaysAsBuilt) {
	WeatherStation *station = add_prop<WeatherStation>("WeatherStation");
	run(120);
	EXPECT_EQ(station->get_wind(), 0.0f);
	EXPECT_EQ(station->get_rain_level(), 0.0f);
	EXPECT_EQ(station->get_temp_level(), 0.7f);
	EXPECT_EQ(station->anemometer->get_rotation().y, 0.0f);
	EXPECT_NEAR(station->windsock->get_rotation().z, -0.4f, 1e-6f);
	EXPECT_NEAR(station->thermo_column->get_scale().y, 0.7f, 1e-6f);
	// The first frame with a sky eases the reading from 0.7.
	add_sky();
	run(1);
	EXPECT_NEAR(station->get_temp_level(), 0.7f + 0.05f / 60.0f, 1e-6f);
}

// ---- Umbrella stand ----------------------------------------------------------------------------------

TEST_F(HomesteadSceneryTest, WetUmbrellasDripAndTheEmitterRestartsOnlyWhenTheCountChanges) {
	SkyCycle *cycle = add_sky();
	UmbrellaStand *stand = add_prop<UmbrellaStand>("UmbrellaStand");
	run(2);
	CPUParticles3D *drips = stand->drips;
	const uint64_t resets = drips->_standin_get_reset_count();
	EXPECT_EQ(drips->get_amount(), 10);
	EXPECT_EQ(drips->_standin_get_reset_count(), resets);
	struct Case {
		float wet;
		bool dripping;
		int amount;
		uint64_t restarts;
	};
	// trunc(10 + 18·wet) while dripping, else 10.
	const Case cases[] = { { 0.25f, false, 10, 0 }, { 0.2501f, true, 14, 1 }, { 0.26f, true, 14, 1 }, { 1.0f, true, 28, 2 }, { 0.1f, false, 10, 3 } };
	for (const Case &c : cases) {
		stand->wet_level = c.wet;
		cycle->rain_amount = c.wet;
		run(20);
		EXPECT_EQ(stand->get_drips_on(), c.dripping) << c.wet;
		EXPECT_EQ(drips->is_emitting(), c.dripping) << c.wet;
		EXPECT_EQ(drips->get_amount(), c.amount) << c.wet;
		EXPECT_EQ(drips->_standin_get_reset_count() - resets, c.restarts) << c.wet;
	}
	// Drying at 0.5 a second: from 1 the drips stop no sooner than 1.5 s later.
	stand->wet_level = 1.0f;
	cycle->rain_amount = 0.0f;
	run(89);
	EXPECT_TRUE(stand->get_drips_on());
	run(2);
	EXPECT_FALSE(stand->get_drips_on());
}

TEST_F(HomesteadSceneryTest, SnowLiesOnTheStandAboveFortyFivePercentAndTheUmbrellasSway) {
	SkyCycle *cycle = add_sky();
	UmbrellaStand *stand = add_prop<UmbrellaStand>("UmbrellaStand");
	for (const float snow : { 0.45f, 0.46f, 0.2f }) {
		stand->snow_level = snow;
		cycle->snow_amount = snow;
		run(1);
		EXPECT_EQ(stand->snow_cap->is_visible(), snow > 0.45f) << snow;
	}
	const float t = stand->elapsed;
	EXPECT_NEAR(stand->umbrella_a->get_rotation().x, 0.12f + 0.015f * std::sin(1.1f * t), 1e-6f);
	EXPECT_NEAR(stand->umbrella_b->get_rotation().z, -0.08f + 0.02f * std::sin(0.9f * t + 1.0f), 1e-6f);
	EXPECT_EQ(stand->get_umbrella_count(), 2);
	EXPECT_NE(stand->get_node_or_null(NodePath("Umbrella1")), nullptr);
}

// ---- Main scene --------------------------------------------------------------------------------------

TEST_F(HomesteadSceneryTest, TheMainSceneHangsTheChainFromTheLeanToAndStandsTheRestOnTheGround) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	const ScenePlacement chain = main_scene_placement<RainChain>("RainChain");
	ASSERT_TRUE(chain.found);
	// The basin (0.1 m tall, its centre 2.55 m down) rests on the ground under the lean-to.
	EXPECT_NEAR(chain.position.y - 2.6f, terrain->height_at(chain.position.x, chain.position.z), 0.005f);
	const ScenePlacement homestead = main_scene_placement<Node3D>("Homestead");
	ASSERT_TRUE(homestead.found);
	const Vector3 local = chain.position - homestead.position;
	// Hung from the lean-to's front beam (local x 7.3, its bottom 2.6 m up), between the lean-to's posts
	// (local z -3.25 and 0.45) and clear of the woodpile under it (to local z -2.3) by the basin's radius.
	EXPECT_NEAR(local.x, 7.3f, 0.01f);
	EXPECT_NEAR(local.y, 2.6f, 0.005f);
	EXPECT_GT(local.z - 0.26f, -2.3f);
	EXPECT_LT(local.z + 0.26f, 0.45f);

	const struct {
		const char *name;
		ScenePlacement placed;
	} ground[] = {
		{ "RainGear", main_scene_placement<RainGear>("RainGear") },
		{ "ReadingCorner", main_scene_placement<ReadingCorner>("ReadingCorner") },
		{ "WeatherStation", main_scene_placement<WeatherStation>("WeatherStation") },
		{ "UmbrellaStand", main_scene_placement<UmbrellaStand>("UmbrellaStand") },
	};
	for (const auto &row : ground) {
		ASSERT_TRUE(row.placed.found) << row.name;
		const Vector3 at = row.placed.position;
		EXPECT_NEAR(at.y, terrain->height_at(at.x, at.z), 0.005f) << row.name;
		EXPECT_FALSE(terrain->is_in_lake(at.x, at.z, 1.0f)) << row.name;
		EXPECT_GT(at.y, terrain->water_level + 0.25f) << row.name;
		// East of the homestead, apart from each other.
		EXPECT_GE(at.x, 24.0f) << row.name;
		EXPECT_LE(at.x, 30.0f) << row.name;
		EXPECT_GE(at.z, 20.0f) << row.name;
		EXPECT_LE(at.z, 30.0f) << row.name;
		for (const auto &other : ground) {
			if (&other != &row) {
				EXPECT_GT(at.distance_to(other.placed.position), 1.8f) << row.name << " " << other.name;
			}
		}
	}
}
