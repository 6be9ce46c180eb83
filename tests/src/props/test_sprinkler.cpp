/*
 * Runs one sprinkler at 60 frames a second through switching on, stopping by timer, switching off
 * by hand and starting again, and reads its hints back from the director added first. Some state
 * is read through call(), which also exercises the bound method names, and some straight from
 * members. The last block checks the generated hiss by itself.
 */
#include "props/garden_prop_fixture.h"
#include "props/scene_reach.h"
#include "props/sprinkler.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>

using namespace godot;

TEST_F(GardenPropTest, TheSprinklerTurnsAndSpraysForTwentyTwoSecondsOrUntilSwitchedOff) {
	add_director();
	Sprinkler *sprinkler = add_prop<Sprinkler>("Sprinkler", Vector3());
	EXPECT_EQ(String(sprinkler->call("get_prompt")), String::utf8("按 E 打开洒水器"));
	step();
	sprinkler->call("interact", Vector3());
	EXPECT_EQ(int(sprinkler->call("get_uses")), 1);
	EXPECT_TRUE(bool(sprinkler->call("get_on")));
	EXPECT_EQ(String(sprinkler->call("get_prompt")), String::utf8("按 E 关掉洒水器"));
	EXPECT_TRUE(sprinkler->spray->is_emitting());
	EXPECT_TRUE(sprinkler->spray_voice->is_playing());
	EXPECT_EQ(last_hint(), String::utf8("洒水器转起来 · 水珠在阳光里发亮"));
	EXPECT_FLOAT_EQ(last_seconds(), 2.6f);
	step(60);
	EXPECT_NEAR(sprinkler->head->get_rotation().y, 2.2f, 1e-4f);

	// Left alone it stops by itself after 22 s, without a word.
	step(22 * 60 - 61);
	// By now 60 + 1259 = 1319 frames have run, one short of the 1320 that make 22 s. The two steps
	// below end one frame past it.
	EXPECT_TRUE(sprinkler->get_on());
	step(2);
	EXPECT_FALSE(sprinkler->get_on());
	EXPECT_FALSE(sprinkler->spray->is_emitting());
	EXPECT_FALSE(sprinkler->spray_voice->is_playing());
	EXPECT_EQ(hint_count(), 1u);
	EXPECT_EQ(sprinkler->get_uses(), 1);
	const float resting = sprinkler->head->get_rotation().y;
	step(30);
	EXPECT_EQ(sprinkler->head->get_rotation().y, resting);

	sprinkler->interact(Vector3());
	step(30);
	sprinkler->interact(Vector3());
	EXPECT_FALSE(sprinkler->get_on());
	EXPECT_FALSE(sprinkler->spray_voice->is_playing());
	EXPECT_EQ(last_hint(), String::utf8("洒水器停了 · 叶子上还挂着水"));
	// Switching off counts as a use too, so this is the third, and it starts from a full 22 s
	// instead of what the half-second run left over.
	sprinkler->interact(Vector3());
	EXPECT_EQ(sprinkler->get_uses(), 3);
	EXPECT_FLOAT_EQ(sprinkler->run_time, 22.0f);

	const Ref<AudioStreamWAV> hiss = Sprinkler::make_spray_sound();
	EXPECT_EQ(clip_length(hiss), 44100);
	EXPECT_EQ(hiss->get_loop_mode(), AudioStreamWAV::LOOP_FORWARD);
	EXPECT_EQ(hiss->get_loop_begin(), 0);
	EXPECT_EQ(hiss->get_loop_end(), 44100);
	EXPECT_EQ(sprinkler->spray_stream->get_data(), hiss->get_data());
}
