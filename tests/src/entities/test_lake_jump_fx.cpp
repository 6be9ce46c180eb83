#include "entities/frog_pond.h"
#include "entities/lake_jump_fx.h"
#include "entities/otter.h"
#include "entities/snail_patch.h"
#include "kit/random.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/os.hpp>

#include <cmath>
#include <filesystem>

using namespace godot;

class LakeLifeTest : public WildlifeTest {
protected:
	template <class T>
	T *add_creature(const char *p_name, const Vector3 &p_position = Vector3()) {
		T *node = memnew(T);
		node->set_name(p_name);
		node->set_position(p_position);
		scene_root()->add_child(node);
		return node;
	}
	void TearDown() override {
		OS::get_singleton()->unset_environment("VELMO_FORCE_JUMP");
		OS::get_singleton()->unset_environment("VELMO_JUMP_LOOP");
		WildlifeTest::TearDown();
	}
};

TEST_F(LakeLifeTest, FrogsSitByTheWaterCroakAndLeapFromThePlayer) {
	// The croaks come from one sequence for every pond; follow it from wherever it stands.
	const bool fresh = FrogPond::shared_generator() == std::mt19937(FrogPond::SHARED_SEED);
	add_player(Vector3(0, 0, 60));
	FrogPond *pond = add_creature<FrogPond>("FrogPond");
	ASSERT_EQ(pond->frogs.size(), 3u);
	const Vector3 homes[3] = { Vector3(-4.15f, -0.39f, 30.85f), Vector3(-7.15f, -0.39f, 21.85f), Vector3(-13.65f, -0.39f, 12.35f) };
	for (int i = 0; i < 3; i++) {
		EXPECT_TRUE(pond->frogs[i].node.get()->get_global_position().is_equal_approx(homes[i])) << i;
	}
	EXPECT_NEAR(pond->frogs[0].phase, 3.751f, 1e-3f);
	EXPECT_NEAR(pond->frogs[0].node.get()->get_rotation().y, 5.834f - static_cast<float>(Math_TAU), 1e-3f);
	EXPECT_EQ(clip_length(pond->croak_stream), 9261);
	EXPECT_EQ(clip_length(pond->plop_stream), 4851);

	// The first attempt comes at 3 s: each frog is asked in turn and the first to draw under 0.5 croaks.
	std::mt19937 expected = FrogPond::shared_generator();
	while (pond->croak_timer <= 3.0f) {
		step(1);
	}
	int croaker = -1;
	for (int i = 0; i < 3 && croaker < 0; i++) {
		if (rand_unit(expected) < 0.5f) {
			croaker = i;
		}
	}
	if (croaker >= 0) {
		rand_unit(expected);
	}
	EXPECT_NEAR(pond->pond_time, 3.0f, 0.02f);
	EXPECT_EQ(pond->voice->is_playing(), croaker >= 0);
	EXPECT_EQ(pond->croak_timer, rand_range(expected, 4.0f, 9.0f));
	if (fresh) {
		EXPECT_EQ(croaker, -1);
		EXPECT_NEAR(pond->croak_timer, 4.033f, 1e-3f);
	}

	// Exactly 4.5 m away is not close enough; a little nearer and frog 1 leaps away.
	Node3D *frog = pond->frogs[1].node.get();
	player->set_position(homes[1] + Vector3(4.5f, 0, 0));
	step(1);
	EXPECT_FALSE(pond->frogs[1].leaping);
	player->set_position(homes[1] + Vector3(4.4f, 0, 0));
	step(1);
	ASSERT_TRUE(pond->frogs[1].leaping);
	const Vector3 leap = pond->frogs[1].leap_target - pond->frogs[1].leap_start;
	EXPECT_GE(leap.length(), 2.0f);
	EXPECT_LT(leap.length(), 3.0f + 1e-4f);
	EXPECT_EQ(leap.y, 0.0f);
	// Away from the player, turned by at most 0.6 rad.
	EXPECT_LT(std::fabs(std::atan2(leap.z, -leap.x)), 0.6f + 1e-4f);
	float highest = -10.0f;
	for (int i = 0; i < 40 && pond->frogs[1].leaping; i++) {
		step(1);
		highest = std::fmax(highest, frog->get_global_position().y);
	}
	EXPECT_NEAR(highest, -0.39f + 0.42f, 0.01f);
	EXPECT_TRUE(pond->frogs[1].submerged);
	EXPECT_FALSE(frog->is_visible());
	EXPECT_TRUE(pond->ring->is_visible());
	EXPECT_NEAR(pond->ring->get_global_position().y, -0.55f + 0.012f, 1e-5f);
	step(18);
	EXPECT_NEAR(pond->ring->get_scale().x, 0.5f + 1.6f * 18.0f / 36.0f, 0.05f);
	step(20);
	EXPECT_FALSE(pond->ring->is_visible());

	// Ten seconds under water, then back on its spot.
	player->set_position(Vector3(0, 0, 60));
	step(10 * 60);
	EXPECT_FALSE(pond->frogs[1].submerged);
	EXPECT_TRUE(frog->is_visible());
	EXPECT_TRUE(frog->get_global_position().is_equal_approx(homes[1]));
}

TEST_F(LakeLifeTest, FishJumpOnTheirOwnClockNearThePlayer) {
	const bool fresh = LakeJumpFx::interval_generator() == std::mt19937(LakeJumpFx::INTERVAL_SEED) && LakeJumpFx::jump_generator() == std::mt19937(LakeJumpFx::JUMP_SEED);
	std::mt19937 intervals = LakeJumpFx::interval_generator();
	std::mt19937 jumps = LakeJumpFx::jump_generator();
	add_player(Vector3(-6, 0, 26 + 55.0f));
	LakeJumpFx *fx = add_creature<LakeJumpFx>("LakeJumpFx");
	EXPECT_EQ(fx->splash_voice, nullptr);
	const float first = rand_range(intervals, 8.0f, 17.0f);
	EXPECT_EQ(fx->jump_timer, first);
	if (fresh) {
		EXPECT_NEAR(first, 14.456f, 1e-3f);
	}

	// 55 m from the middle of the lake is too far: the attempt only waits again.
	const int frames = static_cast<int>(std::ceil(first * 60.0f)) + 1;
	step(frames);
	EXPECT_FALSE(fx->jumping);
	EXPECT_GT(fx->jump_timer, 7.0f);

	player->set_position(Vector3(-6, 0, 26 + 54.9f));
	for (int i = 0; i < 20 * 60 && !fx->jumping; i++) {
		step(1);
	}
	ASSERT_TRUE(fx->jumping);
	const float a = rand_range(jumps, 0.0f, static_cast<float>(Math_TAU));
	const float r = rand_range(jumps, 2.5f, 11.5f);
	const float dz = rand_range(jumps, -0.8f, 0.8f);
	const float dx = rand_range(jumps, -0.8f, 0.8f);
	const Vector3 start(-6.0f + r * std::cos(a), -0.77f, 26.0f + r * std::sin(a));
	EXPECT_TRUE(fx->jump_start.is_equal_approx(start));
	EXPECT_TRUE(fx->jump_end.is_equal_approx(start + Vector3(dx, 0, dz)));
	EXPECT_EQ(fx->arc_height, rand_range(jumps, 0.45f, 0.68f));
	EXPECT_EQ(fx->jump_duration, rand_range(jumps, 0.7f, 0.95f));
	float highest = -10.0f;
	while (fx->jumping) {
		step(1);
		highest = std::fmax(highest, fx->fish->get_position().y);
	}
	EXPECT_NEAR(highest, -0.77f + fx->arc_height, 0.01f);
	EXPECT_FALSE(fx->fish->is_visible());
	EXPECT_TRUE(fx->splash_ring->is_visible());
	EXPECT_TRUE(fx->ring_position.is_equal_approx(Vector3(fx->jump_end.x, -0.538f, fx->jump_end.z)));
}

TEST_F(LakeLifeTest, JumpSwitchesTakeOnlyTheTextOne) {
	const struct {
		const char *force, *loop;
		bool early;
		bool quick;
	} cases[] = {
		{ "1", "", true, false },
		{ "true", "", false, false },
		{ "", "1", false, true },
		{ "", "01", false, false },
	};
	for (const auto &row : cases) {
		OS::get_singleton()->set_environment("VELMO_FORCE_JUMP", row.force);
		OS::get_singleton()->set_environment("VELMO_JUMP_LOOP", row.loop);
		LakeJumpFx *fx = add_creature<LakeJumpFx>("LakeJumpFx");
		if (row.early) {
			EXPECT_EQ(fx->jump_timer, 0.5f) << row.force;
		} else if (row.quick) {
			EXPECT_EQ(fx->jump_timer, 1.5f) << row.loop;
		} else {
			EXPECT_GE(fx->jump_timer, 8.0f) << row.force << row.loop;
		}
		fx->queue_free();
		step(1);
	}
}

TEST_F(LakeLifeTest, OnlyASoundFileGivesTheJumpsAVoice) {
	const std::filesystem::path res = temp_dir();
	const std::filesystem::path splash = res / "assets/audio/water_splash_gentle.wav";
	const std::string whole = wav_file_bytes(std::vector<int16_t>(2000, 1200));
	const struct {
		const char *name;
		std::string bytes;
		bool voiced;
	} cases[] = {
		{ "a sound", whole, true },
		{ "cut short", whole.substr(0, 30), false },
		{ "header only", whole.substr(0, 44), false },
		{ "a picture", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'), false },
		{ "text", "not a sound at all", false },
		{ "empty", "", false },
	};
	use_res_dir(res.string());
	for (const auto &row : cases) {
		write_file(splash, row.bytes);
		LakeJumpFx *fx = add_creature<LakeJumpFx>("LakeJumpFx");
		EXPECT_EQ(fx->splash_voice != nullptr, row.voiced) << row.name;
		EXPECT_EQ(fx->get_node_or_null(NodePath("SplashVoice")) != nullptr, row.voiced) << row.name;
		fx->queue_free();
		step(1);
	}
}

TEST_F(LakeLifeTest, OtterSwimsItsOvalDivesAndKeepsAwayFromDeepSnow) {
	add_sky();
	Otter *otter = add_creature<Otter>("Otter");
	step(1);
	// A frame in, close to its start at (-14.2, w, -10.6) facing +Z.
	EXPECT_NEAR(otter->get_position().x, -14.2f, 0.01f);
	EXPECT_NEAR(otter->get_position().z, -10.6f, 0.01f);
	EXPECT_NEAR(otter->get_position().y, -0.45f, 0.03f);
	EXPECT_NEAR(otter->get_rotation().y, -static_cast<float>(Math_PI) / 2.0f, 0.01f);

	// The first dive comes at 14 s, lasts 2.4 s and sinks the otter 0.95 m at its middle; the next one is
	// drawn to come 16 + 6·sin(0.7·t) s later.
	float lowest = 10.0f;
	int dive_frames = 0;
	float dive_start = -1.0f;
	float gap = 0.0f;
	for (int i = 0; i < 17 * 60; i++) {
		step(1);
		lowest = std::fmin(lowest, otter->get_position().y);
		dive_frames += otter->is_diving() ? 1 : 0;
		if (otter->is_diving() && dive_start < 0.0f) {
			dive_start = otter->time;
			gap = otter->dive_timer;
		}
	}
	EXPECT_NEAR(dive_start, 14.0f, 0.02f);
	EXPECT_NEAR(dive_frames, 144, 2);
	EXPECT_NEAR(lowest, -0.45f - 0.95f, 0.01f);
	EXPECT_NEAR(gap, 13.80f, 0.07f);
	EXPECT_FLOAT_EQ(gap, 16.0f + 6.0f * std::sin(0.7f * dive_start));

	sky->snow_amount = 0.6f;
	step(1);
	EXPECT_TRUE(otter->is_visible_creature());
	sky->snow_amount = 0.61f;
	step(1);
	const float countdown = otter->dive_timer;
	step(60);
	EXPECT_FALSE(otter->is_visible_creature());
	EXPECT_EQ(otter->dive_timer, countdown);
}

TEST_F(LakeLifeTest, SnailsComeOutInTheRainAndLeaveFadingMarks) {
	add_sky();
	SnailPatch *patch = add_creature<SnailPatch>("SnailPatch");
	EXPECT_EQ(patch->get_snail_count(), 4);
	const struct {
		const char *name;
		float rain, snow;
		bool active;
	} steps[] = {
		{ "rain 0.3 is not enough", 0.3f, 0.0f, false },
		{ "rain above 0.3", 0.31f, 0.19f, true },
		{ "snow 0.25 keeps it on", 0.31f, 0.25f, true },
		{ "rain 0.15 keeps it on", 0.15f, 0.0f, true },
		{ "rain under 0.15 turns it off", 0.14f, 0.0f, false },
		{ "snow 0.25 keeps it off", 0.5f, 0.25f, false },
		{ "on again", 0.5f, 0.0f, true },
		{ "snow above 0.3 turns it off", 0.5f, 0.31f, false },
	};
	for (const auto &row : steps) {
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		step(1);
		EXPECT_EQ(patch->get_active(), row.active) << row.name;
	}

	sky->rain_amount = 0.8f;
	sky->snow_amount = 0.0f;
	step(60 * 10);
	EXPECT_EQ(patch->get_emerge_count(), 4);
	EXPECT_GT(patch->get_trail_active(), 0);
	const float speed = 0.055f;
	EXPECT_LE(patch->get_trail_active(), static_cast<int>(4 * 8.6f * (speed + 0.02f) / 0.16f) + 4);

	// A player beside snail 0 sends it into its shell.
	add_player(patch->snails[0].position + Vector3(0.5f, 0, 0));
	step(60);
	EXPECT_GE(patch->get_retract_count(), 1);
	EXPECT_GT(patch->snails[0].shy, 0.99f);
}

TEST_F(LakeLifeTest, TheFortyFirstMarkTakesTheOldestSlot) {
	SnailPatch *patch = add_creature<SnailPatch>("SnailPatch");
	for (int i = 0; i < 40; i++) {
		patch->lay_mark(Vector3(static_cast<float>(i), 0, 0), 0.0f);
	}
	EXPECT_EQ(patch->trail_cursor, 0);
	patch->lay_mark(Vector3(99, 0, 0), 0.0f);
	EXPECT_EQ(patch->trail_positions[0], Vector3(99, 0, 0));
	EXPECT_EQ(patch->trail_cursor, 1);
	step(1);
	EXPECT_EQ(patch->get_trail_active(), 40);
	const Transform3D first = patch->trail_multimesh->get_instance_transform(0);
	EXPECT_TRUE(first.origin.is_equal_approx(Vector3(99, 0.006f, 0)));
}
