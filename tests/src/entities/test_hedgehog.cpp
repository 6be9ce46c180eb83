/*
 * Runs a hedgehog through simulated frames, 60 to the second, and reads its private timers, model
 * and feet to check when it shows, wanders, curls and snuffles. Each scene is built in order: sky
 * and player first where a case uses them, then the hedgehog, then steps, since a change to sky or
 * player is only seen at the next step. Sky values decide whether it shows, the player's distance
 * decides whether it curls, and curling holds the wander and snuffle timers. The last case needs
 * no scene, as the sound clip comes from a static function.
 */
#include "entities/hedgehog.h"
#include "wildlife_test_support.h"
#include "world/footprint_manager.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/decal.hpp>

#include <cmath>

using namespace godot;

class HedgehogTest : public WildlifeTest {
protected:
	Hedgehog *hog = nullptr;

	// The position is set before add_child, so that it is already in place when READY runs and the
	// home is taken. The scene owns the node from then on; hog only borrows it.
	Hedgehog *add_hedgehog(const Vector3 &p_home) {
		hog = memnew(Hedgehog);
		hog->set_name("Hedgehog");
		hog->set_position(p_home);
		scene_root()->add_child(hog);
		return hog;
	}
	// A dry night: the sky's night factor is 1.
	void make_night() { sky->time_of_day = 0.0f; }
};

TEST_F(HedgehogTest, NeverShowsWithoutASky) {
	add_hedgehog(Vector3(3, 0, 3));
	step(300);
	EXPECT_FALSE(hog->is_showing());
	EXPECT_TRUE(hog->get_snuffle_ready());
	// Only the clock ran: no target was drawn.
	EXPECT_EQ(hog->wander_timer, 2.0f);
	// 300 steps at 60 a second make 5 s, so elapsed advances even while the wander timer stays at
	// its starting 2 s.
	EXPECT_NEAR(hog->elapsed, 5.0f, 1e-3f);
}

TEST_F(HedgehogTest, ShowsOnlyOnDryNights) {
	add_sky();
	float below = 0.0f;
	const float half_night = night_factor_edge(0.5f, 0.75f, 0.95f, &below);
	const struct {
		const char *name;
		float time, rain, snow;
		bool shown;
	} cases[] = {
		{ "noon", 0.5f, 0.0f, 0.0f, false },
		{ "night factor at 0.5 or just under", below, 0.0f, 0.0f, false },
		{ "night factor just over 0.5", half_night + 0.002f, 0.0f, 0.0f, true },
		{ "midnight, damp", 0.0f, 0.2f, 0.19f, true },
		{ "midnight, rain and snow 0.4", 0.0f, 0.2f, 0.2f, false },
	};
	add_hedgehog(Vector3(3, 0, 3));
	// One hedgehog serves all rows, so each row sets all three sky values. Rain and snow count
	// together: 0.2 + 0.19 = 0.39 still shows it, 0.2 + 0.2 = 0.4 hides it.
	for (const auto &row : cases) {
		sky->time_of_day = row.time;
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		step(1);
		EXPECT_EQ(hog->is_showing(), row.shown) << row.name;
	}
}

TEST_F(HedgehogTest, ShufflesToDrawnTargetsAndLeavesPawPairs) {
	add_sky();
	make_night();
	FootprintManager *prints = memnew(FootprintManager);
	scene_root()->add_child(prints);
	add_hedgehog(Vector3(3, 0, 3));
	const Vector3 home = hog->get_home();

	// The first target comes 2 s into the first shown night.
	step(119);
	// 119 frames are 1.983 s, just short of the 2 s timer; the two steps after this carry it past.
	EXPECT_EQ(hog->target, home);
	step(2);
	const Vector3 offset = hog->target - home;
	EXPECT_NEAR(offset.length(), 1.734f, 1e-4f);
	EXPECT_NEAR(std::atan2(offset.z, offset.x), 2.01f, 1e-4f);
	EXPECT_NEAR(hog->wander_timer, 3.436f, 0.02f);
	EXPECT_TRUE(hog->get_snuffle_ready());

	step(60);
	// An exponential approach that keeps the height the model had at READY.
	const Vector3 at = hog->model->get_global_position();
	EXPECT_LT(Vector2(at.x - hog->target.x, at.z - hog->target.z).length(), offset.length());
	EXPECT_EQ(at.y, home.y);
	ASSERT_GT(prints->get_active_count(), 0);
	EXPECT_EQ(prints->get_active_count() % 2, 0);
	// next_slot is where the next print will go, so the newest lies one behind it. Adding
	// POOL_SIZE - 1 instead of subtracting 1 keeps the index from going negative when next_slot is
	// 0. The left paw is written before the right one.
	const int last = (prints->next_slot + FootprintManager::POOL_SIZE - 1) % FootprintManager::POOL_SIZE;
	const Decal *right = prints->slots[last].decal;
	const Decal *left = prints->slots[(last + FootprintManager::POOL_SIZE - 1) % FootprintManager::POOL_SIZE].decal;
	EXPECT_EQ(right->get_texture(Decal::TEXTURE_ALBEDO), prints->textures[FootprintManager::TYPE_PAW]);
	EXPECT_NEAR(left->get_global_position().distance_to(right->get_global_position()), 0.09f, 1e-4f);
}

TEST_F(HedgehogTest, CurlsFromANearPlayerAndUncurlsWhenTheyHaveGone) {
	add_sky();
	make_night();
	// The hedgehog finds its player once, at READY.
	add_player(Vector3(3.6f, 0, 0));
	add_hedgehog(Vector3(0, 0, 0));
	step(1);
	EXPECT_FALSE(hog->is_curled());

	player->set_position(Vector3(3.4f, 0, 0));
	step(1);
	ASSERT_TRUE(hog->is_curled());
	const AudioStreamPlayer3D *voice = Object::cast_to<AudioStreamPlayer3D>(hog->get_node_or_null(NodePath("Snuffle")));
	ASSERT_NE(voice, nullptr);
	EXPECT_TRUE(hog->get_snuffle_playing());
	EXPECT_FLOAT_EQ(voice->get_pitch_scale(), 1.05f);
	EXPECT_FLOAT_EQ(voice->get_volume_db(), -20.0f);
	const float wander = hog->wander_timer;
	const float snuffle = hog->snuffle_timer;

	// Curled: flattened, feet away, timers standing still; the player stepping off is not enough
	// before 1.2 s nor within 5 m.
	player->set_position(Vector3(5.5f, 0, 0));
	step(60);
	// 5.5 m is far enough, but only 1 s has passed of the 1.2 s it stays curled. The next check
	// has the time, 2 s, but not the distance.
	EXPECT_TRUE(hog->is_curled());
	EXPECT_FLOAT_EQ(hog->model->get_scale().y, 0.55f);
	EXPECT_FALSE(hog->feet[0]->is_visible());
	EXPECT_EQ(hog->wander_timer, wander);
	EXPECT_EQ(hog->snuffle_timer, snuffle);
	player->set_position(Vector3(4.9f, 0, 0));
	step(60);
	EXPECT_TRUE(hog->is_curled());
	player->set_position(Vector3(5.1f, 0, 0));
	step(1);
	EXPECT_FALSE(hog->is_curled());
	EXPECT_EQ(hog->model->get_scale(), Vector3(1, 1, 1));
	EXPECT_TRUE(hog->feet[3]->is_visible());
	// Exactly 1: the frame that uncurls sets the timer without also counting it down.
	EXPECT_EQ(hog->wander_timer, 1.0f);
}

TEST_F(HedgehogTest, SnuffleIsTwoShortPuffs) {
	const Ref<AudioStreamWAV> clip = Hedgehog::make_snuffle();
	ASSERT_EQ(clip_length(clip), 9261);
	EXPECT_EQ(clip->get_mix_rate(), 22050);
	EXPECT_EQ(clip->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	EXPECT_EQ(clip_sample_at(clip, 0), 0);
	// Silent between the puffs (0.1 to 0.16 s) and after the second (past 0.26 s).
	for (int64_t i : { 2300, 2800, 3500, 6000, 9000 }) {
		// At 22050 samples a second the gap runs from sample 2205 to 3528, and the second puff
		// ends at 5733.
		EXPECT_EQ(clip_sample_at(clip, i), 0) << i;
	}
	int loudest = 0;
	for (int64_t i = 0; i < 9261; i++) {
		loudest = std::max(loudest, std::abs(static_cast<int>(clip_sample_at(clip, i))));
	}
	EXPECT_GT(loudest, 500);
	EXPECT_LE(loudest, 32000);
}
