#include "sky_test_support.h"
#include "systems/game_director.h"

#include <cmath>

using namespace godot;

class SkyEventsTest : public SkySceneTest {};

// Only exactly "1" forces an event; any other value leaves the sky to itself. Clear noon forbids all four.
TEST_F(SkyEventsTest, SwitchesActOnlyWhenExactlyOne) {
	const char *values[] = { "0", "true", "1 ", "yes", "" };
	for (const char *value : values) {
		set_switch("VELMO_FORCE_AURORA", value);
		set_switch("VELMO_FORCE_RAINBOW", value);
		set_switch("VELMO_FORCE_LIGHTNING", value);
		set_switch("VELMO_FORCE_METEOR", value);
		add_sky_scene();
		add_camera(Vector3(0, 2, 0));
		add_sky(0.5f);
		tree_->step(30, 0.1);
		EXPECT_EQ(sky->get_meteor_count(), 0) << '"' << value << '"';
		EXPECT_EQ(sky->get_aurora_fade(), 0.0f) << '"' << value << '"';
		EXPECT_EQ(sky->get_rainbow_fade(), 0.0f) << '"' << value << '"';
		EXPECT_EQ(sky->lightning_flash->get_color().a, 0.0f) << '"' << value << '"';
		EXPECT_FALSE(sky->thunder_pending) << '"' << value << '"';
		for (Node *n : { static_cast<Node *>(sky), static_cast<Node *>(sun), static_cast<Node *>(world_env) }) {
			n->get_parent()->remove_child(n);
			memdelete(n);
		}
		for (CPUParticles3D *f : fireflies) {
			memdelete(f);
		}
		for (int i = scene_root()->get_child_count() - 1; i >= 0; i--) {
			Node *n = scene_root()->get_child(i);
			scene_root()->remove_child(n);
			memdelete(n);
		}
	}
}

// The switch is read every frame, byte for byte as the OS would decode it: a leading byte order mark
// is dropped, any other text (wide digits, bytes that are not UTF-8) leaves the aurora alone. A value
// changed between frames acts on the next one.
TEST_F(SkyEventsTest, AuroraSwitchReadsEachFrameAsDecodedText) {
	struct Case {
		const char *value;
		bool forced;
	};
	const Case cases[] = {
		{ "1", true },
		{ "\xEF\xBB\xBF"
		  "1",
				true },
		{ "\xEF\xBC\x91", false },
		{ "1\xFF", false },
		{ "\xC0\xB1", false },
		{ "01", false },
	};
	add_sky(0.5f);
	tree_->step(1, 0.1);
	for (const Case &c : cases) {
		set_switch("VELMO_FORCE_AURORA", c.value);
		sky->aurora_time_left = 0.0f;
		tree_->step(1, 0.1);
		if (c.forced) {
			EXPECT_NEAR(sky->aurora_time_left, 29.9f, 1e-4f) << c.value;
		} else {
			EXPECT_EQ(sky->aurora_time_left, 0.0f) << c.value;
		}
		unsetenv("VELMO_FORCE_AURORA");
		sky->aurora_time_left = 0.0f;
		tree_->step(1, 0.1);
		EXPECT_EQ(sky->aurora_time_left, 0.0f) << c.value;
	}
}

// Forced meteors: the first 0.4 s after READY in broad daylight, each flying 2 s with 0.6 s between.
TEST_F(SkyEventsTest, ForcedMeteorComesAfterPointFourSeconds) {
	set_switch("VELMO_FORCE_METEOR", "1");
	add_camera(Vector3(0, 2, 0));
	add_sky(0.5f);
	EXPECT_FLOAT_EQ(sky->meteor_countdown, 0.4f);
	tree_->step(7, 0.05);
	EXPECT_EQ(sky->get_meteor_count(), 0);
	tree_->step(2, 0.05);
	EXPECT_EQ(sky->get_meteor_count(), 1);
	EXPECT_TRUE(sky->shooting_star->is_visible());
	EXPECT_FLOAT_EQ(sky->meteor_duration, 2.0f);
	// High up and ahead of the camera, which looks along -Z; it has flown at most one frame.
	const Vector3 start = sky->shooting_star->get_position();
	EXPECT_GE(start.y, 2.0f + 13.0f - 3.0f);
	EXPECT_LE(start.z, -30.0f + 3.0f);
	const float speed = sky->meteor_velocity.length();
	EXPECT_GE(speed, 34.0f);
	EXPECT_LT(speed, 52.0f);
	// The flash fades by 0.45 a second while the star flies.
	const float flash = sky->get_meteor_flash();
	tree_->step(20, 0.05);
	EXPECT_NEAR(sky->get_meteor_flash(), flash - 0.45f, 1e-4f);
	tree_->step(20, 0.05);
	EXPECT_FALSE(sky->shooting_star->is_visible());
	EXPECT_EQ(sky->get_meteor_count(), 1);
	tree_->step(12, 0.05);
	EXPECT_EQ(sky->get_meteor_count(), 2);
}

// A clear night lets shooting stars through; without a camera every attempt is put off by 4 s.
TEST_F(SkyEventsTest, NaturalMeteorNeedsAClearNightAndACamera) {
	add_sky(0.0f);
	tree_->step(160, 0.1);
	EXPECT_EQ(sky->get_meteor_count(), 0);
	EXPECT_GT(sky->meteor_countdown, 0.0f);
	EXPECT_LE(sky->meteor_countdown, 4.0f);
	add_camera(Vector3(0, 2, 0));
	tree_->step(41, 0.1);
	EXPECT_EQ(sky->get_meteor_count(), 1);
	EXPECT_GE(sky->meteor_duration, 0.7f);
	EXPECT_LT(sky->meteor_duration, 1.1f);
	EXPECT_GE(sky->meteor_countdown, 18.0f - 0.1f);
}

// Forced lightning: a strike 0.6 s after READY whatever the weather, a flash peaking at 0.28 halfway
// through its 0.45 s, a thunder 0.55 to 1.9 s later, and a strike every 2 s.
TEST_F(SkyEventsTest, ForcedLightningFlashesAndThunders) {
	set_switch("VELMO_FORCE_LIGHTNING", "1");
	add_sky_scene();
	add_sky(0.5f);
	EXPECT_FLOAT_EQ(sky->lightning_countdown, 0.6f);
	tree_->step(11, 0.05);
	EXPECT_EQ(sky->lightning_flash->get_color().a, 0.0f);
	tree_->step(1, 0.05);
	EXPECT_TRUE(sky->thunder_pending);
	EXPECT_FLOAT_EQ(sky->lightning_countdown, 2.0f);
	EXPECT_GE(sky->thunder_delay, 0.55f - 0.05f);
	float peak = 0.0f;
	float base = 0.0f;
	for (int i = 0; i < 9; i++) {
		tree_->step(1, 0.05);
		peak = std::max(peak, sky->lightning_flash->get_color().a);
		base = std::max(base, float(sun->get_param(Light3D::PARAM_ENERGY)));
	}
	EXPECT_NEAR(peak, 0.28f, 0.01f);
	// The flash brightens the sun on top of its base energy.
	EXPECT_GT(base, 1.08f + 0.5f);
	tree_->step(1, 0.05);
	EXPECT_EQ(sky->lightning_flash->get_color().a, 0.0f);
	for (int i = 0; i < 40 && sky->thunder_pending; i++) {
		tree_->step(1, 0.05);
	}
	EXPECT_FALSE(sky->thunder_pending);
	EXPECT_TRUE(sky->thunder_player->is_playing());
	EXPECT_GE(sky->thunder_player->get_pitch_scale(), 0.9f);
	EXPECT_LT(sky->thunder_player->get_pitch_scale(), 1.12f);
	EXPECT_GE(sky->thunder_player->get_volume_db(), -9.0f);
	EXPECT_LT(sky->thunder_player->get_volume_db(), -6.0f);
}

// A storm is heavy rain above 0.72 with hardly any snow; the first strike of the run waits 10 s.
TEST_F(SkyEventsTest, HeavyRainBecomesAStorm) {
	add_sky(0.5f);
	sky->set_rain(0.8f);
	sky->set_rain_target(1.0f);
	sky->set_snow(0.06f);
	sky->set_snow_target(0.06f);
	tree_->step(200, 0.1);
	EXPECT_GE(sky->lightning_countdown, 2.0f);
	EXPECT_FALSE(sky->thunder_pending);
	sky->set_snow(0.0f);
	sky->set_snow_target(0.0f);
	tree_->step(99, 0.1);
	EXPECT_FALSE(sky->thunder_pending);
	tree_->step(2, 0.1);
	EXPECT_TRUE(sky->thunder_pending);
	EXPECT_GE(sky->lightning_countdown, 8.0f - 0.1f);
	EXPECT_LT(sky->lightning_countdown, 26.0f);
}

// Forced aurora by day: full strength for as long as the switch stays, then the rest of its 30 s.
TEST_F(SkyEventsTest, ForcedAuroraShowsByDayAndFadesAfter) {
	set_switch("VELMO_FORCE_AURORA", "1");
	add_sky(0.5f);
	tree_->step(60, 0.1);
	EXPECT_NEAR(sky->get_aurora_fade(), 1.0f, 1e-5f);
	EXPECT_TRUE(sky->aurora_root->is_visible());
	EXPECT_TRUE(sky->aurora_reported);
	EXPECT_NEAR(float(sky->aurora_materials[1]->get_shader_parameter("strength")), 1.0f, 1e-5f);
	unsetenv("VELMO_FORCE_AURORA");
	tree_->step(290, 0.1);
	EXPECT_NEAR(sky->get_aurora_fade(), 1.0f, 1e-5f);
	tree_->step(50, 0.1);
	EXPECT_EQ(sky->get_aurora_fade(), 0.0f);
	EXPECT_FALSE(sky->aurora_root->is_visible());
	EXPECT_FALSE(sky->aurora_reported);
}

// A natural aurora: the first chance is 90 s into the run, on a dark clear night; it lasts 42 s.
TEST_F(SkyEventsTest, NaturalAuroraNeedsADarkClearNight) {
	add_sky(0.0f);
	sky->set_day_length(100000.0f);
	sky->weather_hold = 1e6f;
	tree_->step(899, 0.1);
	EXPECT_EQ(sky->get_aurora_fade(), 0.0f);
	tree_->step(2, 0.1);
	EXPECT_GT(sky->aurora_time_left, 41.0f);
	EXPECT_GE(sky->aurora_check_timer, 149.0f);
	EXPECT_LT(sky->aurora_check_timer, 270.0f);
	tree_->step(50, 0.1);
	EXPECT_NEAR(sky->get_aurora_fade(), 1.0f, 1e-5f);
}

struct AuroraAt60HzCase {
	const char *name;
	bool forced;
	float time_of_day;
};

// The aurora at the game's own frame rate: a frame's rise is far below the fade-out's snap, so it must
// still climb to full strength, show, and count once on a director's list holding "仰望极光".
class AuroraAt60HzTest : public SkySceneTest, public ::testing::WithParamInterface<AuroraAt60HzCase> {};

TEST_P(AuroraAt60HzTest, FadesInShowsAndIsReportedOnce) {
	const AuroraAt60HzCase &c = GetParam();
	if (c.forced) {
		set_switch("VELMO_FORCE_AURORA", "1");
	}
	GameDirector *director = memnew(GameDirector);
	director->set_name("GameDirector");
	scene_root()->add_child(director);
	// Target 2, so a second report would show as a count of 2.
	director->apply_daily_serial("1;14,0,2");
	add_sky(c.time_of_day);
	sky->set_day_length(100000.0f);
	sky->weather_hold = 1e6f;
	if (!c.forced) {
		sky->aurora_check_timer = 0.5f;
	}
	ASSERT_NE(sky->aurora_root, nullptr);
	tree_->step(600, 1.0 / 60.0);
	EXPECT_NEAR(sky->get_aurora_fade(), 1.0f, 1e-5f);
	EXPECT_TRUE(sky->aurora_root->is_visible());
	EXPECT_NEAR(float(sky->aurora_materials[0]->get_shader_parameter("strength")), 1.0f, 1e-5f);
	EXPECT_EQ(std::string(director->get_daily_serial().utf8().get_data()), "1;14,1,2");
}

INSTANTIATE_TEST_SUITE_P(Cases, AuroraAt60HzTest,
		::testing::Values(AuroraAt60HzCase{ "forced_by_day", true, 0.5f },
				AuroraAt60HzCase{ "natural_dark_night", false, 0.0f }),
		[](const ::testing::TestParamInfo<AuroraAt60HzCase> &p_info) { return std::string(p_info.param.name); });

// At 60 Hz the aurora fades out to nothing and hides once its time is used up.
TEST_F(SkyEventsTest, AuroraFadesOutAt60Hz) {
	add_sky(0.5f);
	sky->aurora_time_left = 1.0f;
	sky->aurora_fade = 0.5f;
	tree_->step(60 * 4, 1.0 / 60.0);
	EXPECT_EQ(sky->get_aurora_fade(), 0.0f);
	EXPECT_FALSE(sky->aurora_root->is_visible());
}

// A forced rainbow shows 38 s at any hour, opposite the sun, 125 m from the player.
TEST_F(SkyEventsTest, ForcedRainbowStandsOppositeTheSun) {
	set_switch("VELMO_FORCE_RAINBOW", "1");
	add_player(Vector3(4, 1, 8));
	add_sky(0.5f);
	sky->sun_dir = Vector3(0.6f, 0.6f, 0.0f).normalized();
	tree_->step(12, 0.1);
	EXPECT_NEAR(sky->get_rainbow_fade(), 1.0f, 1e-5f);
	EXPECT_TRUE(sky->rainbow_root->is_visible());
	EXPECT_TRUE(sky->rainbow_root->get_global_position().is_equal_approx(Vector3(4 - 125.0f, -6.0f, 8)));
	const float base[7] = { 0.30f, 0.34f, 0.30f, 0.32f, 0.30f, 0.28f, 0.24f };
	for (int i = 0; i < 7; i++) {
		EXPECT_NEAR(sky->rainbow_materials[i]->get_albedo().a, base[i], 1e-5f) << i;
	}
	EXPECT_EQ(sky->rainbow_materials[3]->get_albedo().g, 0.86f);
}

// The rainbow needs rain above 0.35 first, then a dry, snowless sky in daylight.
TEST_F(SkyEventsTest, RainbowFollowsARealShowerByDay) {
	add_sky(0.5f);
	sky->set_rain(0.3f);
	tree_->step(1, 0.1);
	EXPECT_FALSE(sky->rain_seen);
	sky->set_rain(0.45f);
	sky->set_rain_target(0.45f);
	tree_->step(1, 0.1);
	EXPECT_TRUE(sky->rain_seen);
	EXPECT_EQ(sky->get_rainbow_fade(), 0.0f);
	sky->set_rain_target(0.0f);
	tree_->step(30, 0.1);
	EXPECT_FALSE(sky->rain_seen);
	EXPECT_GT(sky->get_rainbow_fade(), 0.5f);
	EXPECT_TRUE(sky->rainbow_root->is_visible());

	// At sunset the rain stays armed until a sunny moment.
	sky->set_time_of_day(0.745f);
	sky->rainbow_time_left = 0.0f;
	sky->set_rain(0.45f);
	tree_->step(1, 0.1);
	sky->set_rain(0.0f);
	tree_->step(5, 0.1);
	EXPECT_TRUE(sky->rain_seen);
}
