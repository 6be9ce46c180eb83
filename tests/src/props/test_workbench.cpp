/*
 * Steps a workbench through frames to check what a use starts, how long the stroke lasts, when
 * snow shows on it and what its generated sound holds. The first test keeps one bench throughout,
 * so its frame counts depend on the latest interact having set work_timer back to a full second.
 * Methods reached through call() must be bound to the engine, while the direct reads look at the
 * bench's inner state.
 */
#include "props/garden_prop_fixture.h"
#include "props/scene_reach.h"
#include "props/workbench.h"
#include "wildlife_test_support.h"

#include <cmath>

using namespace godot;

TEST_F(GardenPropTest, AWorkbenchStrokeLastsOneSecondAndASecondUseRestartsIt) {
	add_director();
	Workbench *bench = add_prop<Workbench>("Workbench", Vector3(1, 0, 1));
	bench->set_rotation(Vector3(0, 2.0f, 0));
	EXPECT_TRUE(bench->get_rotation().is_equal_approx(Vector3(0, 2.0f, 0)));
	// A rotation set before the bench enters the tree is replaced on entry, tilt included; one set
	// afterwards, as on the first bench, stays.
	Workbench *turned = memnew(Workbench);
	turned->set_rotation(Vector3(0.1f, 1.0f, 0));
	scene_root()->add_child(turned);
	EXPECT_TRUE(turned->get_rotation().is_equal_approx(Vector3(0, -0.7f, 0)));

	EXPECT_FALSE(bench->is_working());
	bench->call("interact", Vector3());
	EXPECT_TRUE(bool(bench->call("is_working")));
	EXPECT_TRUE(bench->plane_player->is_playing());
	EXPECT_EQ(last_hint(), String::utf8("推了两下刨子 · 刨花打着卷落在脚边"));
	EXPECT_FLOAT_EQ(last_seconds(), 2.8f);
	step(30);
	// The stroke follows the time left: after 30 frames about 0.5 s remain, so the plane sits near
	// -0.28 + 0.16 * sin(10) = -0.367.
	EXPECT_NEAR(bench->plane->get_position().x, -0.28f + 0.16f * std::sin(20.0f * bench->work_timer), 1e-6f);
	EXPECT_NE(bench->plane->get_position().x, -0.28f);
	EXPECT_GT(bench->plane_player->get_playback_position(), 0.3f);

	bench->call("interact", Vector3());
	EXPECT_FLOAT_EQ(bench->work_timer, 1.0f);
	EXPECT_LT(bench->plane_player->get_playback_position(), 0.05f);
	EXPECT_EQ(int(bench->call("get_uses")), 2);
	EXPECT_EQ(hint_count(), 2u);
	// Counted from the second use, 59 frames leave about 1/60 s.
	step(59);
	EXPECT_TRUE(bench->is_working());
	// Sixty float frame times leave a sliver of the second; the next frame ends the stroke for good.
	step(2);
	EXPECT_FALSE(bench->is_working());
	EXPECT_EQ(bench->work_timer, 0.0f);
	EXPECT_FLOAT_EQ(bench->plane->get_position().x, -0.28f);
	EXPECT_EQ(String(bench->call("get_prompt")), String::utf8("按 E 推两下刨子"));
	EXPECT_NEAR(bench->shavings->get_rotation().y, 0.05f * std::sin(1.4f * bench->clock), 1e-6f);
}

TEST_F(GardenPropTest, SnowLiesOnTheWorkbenchOnlyAboveThreeFive) {
	Workbench *bench = add_prop<Workbench>("Workbench", Vector3());
	step();
	EXPECT_FALSE(bench->snow_cap->is_visible());
	add_sky();
	// The limit itself counts as no snow, and the return from 1.0 to 0.35 shows that the cap hides
	// again.
	const float snows[] = { 0.35f, 0.351f, 1.0f, 0.35f, 0.0f };
	for (float snow : snows) {
		sky->snow_amount = snow;
		step();
		EXPECT_EQ(bench->snow_cap->is_visible(), snow > 0.35f) << snow;
	}
}

TEST_F(GardenPropTest, ThePlaningSoundIsHalfASecondOfFlutteringRasp) {
	const Ref<AudioStreamWAV> clip = Workbench::make_plane_sound();
	ASSERT_TRUE(clip.is_valid());
	// 11025 samples at 22050 per second make 0.5 s.
	EXPECT_EQ(clip_length(clip), 11025);
	EXPECT_EQ(clip->get_format(), AudioStreamWAV::FORMAT_16_BITS);
	EXPECT_EQ(clip->get_mix_rate(), 22050);
	EXPECT_FALSE(clip->is_stereo());
	EXPECT_EQ(clip->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	// The half-sine envelope: silent at both ends, loudest in the middle, never past 13000.
	int edge = 0;
	int middle = 0;
	for (int64_t i = 0; i < clip_length(clip); i++) {
		const int v = std::abs(static_cast<int>(clip_sample_at(clip, i)));
		EXPECT_LE(v, 13000);
		(i < 200 || i > 10825 ? edge : middle) = std::max(i < 200 || i > 10825 ? edge : middle, v);
	}
	EXPECT_EQ(clip_sample_at(clip, 0), 0);
	EXPECT_LT(edge, 600);
	EXPECT_GT(middle, 2000);
	// Made the same on every run.
	EXPECT_EQ(Workbench::make_plane_sound()->get_data(), clip->get_data());
}
