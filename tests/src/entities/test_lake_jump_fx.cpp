/*
 * Checks the fish that leap from the lake: when a jump is tried, where it goes, which environment
 * switches shorten the wait and which sound files give it a voice. Waits and jumps draw from two
 * separate generators that outlive a single node, so the first case copies both beforehand and
 * repeats the draws in the same order. Environment and files must be set before the node is added,
 * since its timer and voice are checked straight afterwards.
 */
#include "entities/lake_jump_fx.h"
#include "entities/lake_life_fixture.h"
#include "kit/random.h"

#include <godot_cpp/classes/os.hpp>

#include <cmath>
#include <filesystem>

using namespace godot;

TEST_F(LakeLifeTest, FishJumpOnTheirOwnClockNearThePlayer) {
	// The generators are shared, so an earlier test may have advanced them; the fixed first wait
	// of 14.456 s is only checked when neither has been used.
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
	// The new wait is at least 8 s and only a few frames of it can have run, so it must still be
	// above 7.
	EXPECT_GT(fx->jump_timer, 7.0f);

	player->set_position(Vector3(-6, 0, 26 + 54.9f));
	// 20 s covers the longest wait, 17 s, and the bound ends the loop if no jump comes.
	for (int i = 0; i < 20 * 60 && !fx->jumping; i++) {
		step(1);
	}
	ASSERT_TRUE(fx->jumping);
	// The copy still matches because the attempt made from too far away drew nothing from the jump
	// generator. The draw order is angle, radius, dz, dx, height, duration; swapping any two
	// breaks the comparison.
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
	// The ring takes x and z from the landing point but has its own height, above the fish's
	// -0.77.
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
		// Both variables are set in each row, so no value carries over from the row before.
		OS::get_singleton()->set_environment("VELMO_FORCE_JUMP", row.force);
		OS::get_singleton()->set_environment("VELMO_JUMP_LOOP", row.loop);
		LakeJumpFx *fx = add_creature<LakeJumpFx>("LakeJumpFx");
		if (row.early) {
			EXPECT_EQ(fx->jump_timer, 0.5f) << row.force;
		} else if (row.quick) {
			EXPECT_EQ(fx->jump_timer, 1.5f) << row.loop;
		} else {
			// Any other text leaves the ordinary drawn wait, which is never under 8 s.
			EXPECT_GE(fx->jump_timer, 8.0f) << row.force << row.loop;
		}
		fx->queue_free();
		step(1);
	}
}

TEST_F(LakeLifeTest, OnlyASoundFileGivesTheJumpsAVoice) {
	const std::filesystem::path res = temp_dir();
	const std::filesystem::path splash = res / "assets/audio/water_splash_gentle.wav";
	// Cutting this file at 30 bytes breaks off inside the header; cutting at 44 keeps the header
	// but none of the samples it announces.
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
		// queue_free only takes effect at the end of a frame, so a step removes this node before
		// the next row.
		step(1);
	}
}
