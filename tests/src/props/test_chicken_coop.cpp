/*
 * Steps a chicken coop through counted frames to check its three clocks: the egg's return, the
 * ambient cluck, and the hens' flight and walk home. Taking an egg also alters the later clucks,
 * since their gap and pitch depend on the egg count. The hens' positions are relative to the coop,
 * so the tests add its position to place a player beside one. Frames count as 1/60 s throughout.
 */
#include "props/camp_yard_fixture.h"
#include "props/chicken_coop.h"
#include "props/scene_reach.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <cmath>

using namespace godot;

// ---- ChickenCoop -------------------------------------------------------------------------------------

TEST_F(CampYardPropTest, ATakenEggIsBackInTheFirstFrameAfterEighteenSeconds) {
	add_director();
	add_terrain();
	ChickenCoop *coop = add_prop<ChickenCoop>("ChickenCoop", Vector3(30, 3, 4.5f));
	EXPECT_FLOAT_EQ(coop->get_global_position().y, terrain->height_at(30, 4.5f));
	EXPECT_EQ(coop->get_interact_pos(), coop->get_global_position() + Vector3(0.6f, 0.6f, 0.8f));
	EXPECT_EQ(int(coop->call("get_chicken_count")), 3);
	frames(1);
	for (int egg = 1; egg <= 2; egg++) {
		coop->call("interact", Vector3());
		EXPECT_EQ(int(coop->call("get_egg_count")), egg);
		EXPECT_FALSE(coop->egg_node->is_visible());
		EXPECT_TRUE(coop->cluck_voice->is_playing());
		EXPECT_FLOAT_EQ(coop->cluck_voice->get_pitch_scale(), 1.06f);
		// A press on the empty nest must not count another egg, nor may it restart the wait
		// measured below.
		coop->call("interact", Vector3());
		EXPECT_EQ(coop->get_egg_count(), egg);
		// 1080 frames are exactly 18 s, and the egg is still away; it takes one frame more.
		frames(1080);
		EXPECT_FALSE(bool(coop->call("get_egg_ready")));
		frames(1);
		EXPECT_TRUE(coop->get_egg_ready());
		EXPECT_TRUE(coop->egg_node->is_visible());
	}
}

TEST_F(CampYardPropTest, TheAmbientCluckComesEverySixSecondsAndChangesWithEachEgg) {
	ChickenCoop *coop = add_prop<ChickenCoop>("ChickenCoop", Vector3());
	frames(359);
	EXPECT_FALSE(coop->cluck_voice->is_playing());
	frames(1);
	EXPECT_TRUE(coop->cluck_voice->is_playing());
	EXPECT_FLOAT_EQ(coop->cluck_voice->get_pitch_scale(), 0.94f);
	EXPECT_NEAR(coop->next_cluck - coop->time, 6.007f, 1e-5f);
	coop->interact(Vector3());
	frames(400);
	// The egg doesn't move the cluck already due: 6.007 s is 360.4 frames, so it comes in the
	// 361st. About 40 of the 400 frames then remain, already counted against the new gap of 6.138
	// s.
	EXPECT_NEAR(coop->next_cluck - coop->time, 6.138f - 40.0f / 60.0f, 2.0f / 60.0f);
	EXPECT_FLOAT_EQ(coop->cluck_voice->get_pitch_scale(), 0.98f);
	// At the next cluck after one egg the gap is 6.138 s exactly.
	const float due = coop->next_cluck;
	int wait = 0;
	// Comparing floats for equality works here because next_cluck keeps its stored value until a
	// cluck replaces it. The cap of 600 frames, 10 s, ends the loop if no cluck comes.
	while (coop->next_cluck == due && wait++ < 600) {
		frames(1);
	}
	EXPECT_NEAR(coop->next_cluck - coop->time, 6.138f, 1e-4f);
	EXPECT_FLOAT_EQ(coop->cluck_voice->get_pitch_scale(), 0.98f);

	const Ref<AudioStreamWAV> cluck = ChickenCoop::make_cluck_sound();
	EXPECT_EQ(clip_length(cluck), 6615);
	EXPECT_EQ(cluck->get_data(), coop->cluck_sound->get_data());
	EXPECT_LE(clip_peak(cluck), 28000);
	EXPECT_GT(clip_peak(cluck), 5000);
}

TEST_F(CampYardPropTest, AHenFleesFromAPlayerWithinReachForTwoSecondsAndThenWanders) {
	ChickenCoop *coop = add_prop<ChickenCoop>("ChickenCoop", Vector3(5, 0, 5));
	frames(1);
	Node3D *walker = memnew(Node3D);
	walker->set_name("Player");
	scene_root()->add_child(walker);
	const Vector3 start = coop->chickens[0].position;
	// Standing 1.7 m toward −x of hen 0: it turns straight away, toward +x.
	walker->set_position(Vector3(5, 0, 5) + start - Vector3(1.7f, 0, 0));
	frames(1);
	const ChickenState &hen = coop->chickens[0];
	EXPECT_EQ(hen.state, ChickenCoop::FLEE);
	// A heading of 0 faces +z and a quarter turn, 1.5708, faces +x.
	EXPECT_NEAR(hen.heading, 1.5708f, 1e-4f);
	EXPECT_GE(coop->get_scared_count(), 1);
	// Far out of reach, so the flight runs out on its own timer. The count starts at 1 for the
	// frame already run, and 2.2 s make 132 frames.
	walker->set_position(Vector3(500, 0, 500));
	int flight = 1;
	bool flapped = false;
	while (hen.flee_timer > 0.0f && flight < 300) {
		frames(1);
		flight++;
		flapped = flapped || std::fabs(hen.wing_left->get_rotation().z) > 0.2f;
	}
	EXPECT_NEAR(flight / 60.0f, 2.2f, 1.5f / 60.0f);
	EXPECT_TRUE(flapped);
	EXPECT_EQ(hen.state, ChickenCoop::WANDER);
	EXPECT_FLOAT_EQ(hen.state_timer, 1.5f);
	EXPECT_EQ(hen.wing_left->get_rotation().z, 0.0f);
	const Vector3 moved = hen.position - start;
	// 2.2 s at 1.7 m/s in a straight line; the last frame already walks and turns toward home.
	EXPECT_NEAR(moved.x, 3.74f, 0.04f);
	EXPECT_NEAR(moved.z, 0.0f, 0.002f);
	EXPECT_EQ(coop->get_scared_count(), 0);
	EXPECT_EQ(hen.node->get_position(), hen.position);
}

TEST_F(CampYardPropTest, AHenFarFromHomeTurnsBackAtTwoRadiansASecond) {
	ChickenCoop *coop = add_prop<ChickenCoop>("ChickenCoop", Vector3());
	frames(1);
	ChickenState &hen = coop->chickens[1];
	hen.position = ChickenCoop::home_of(1) + Vector3(0, 0, 6);
	hen.heading = 0.0f;
	// Ten seconds of wandering left, so no new wander choice falls into the half second tested.
	hen.state = ChickenCoop::WANDER;
	hen.state_timer = 10.0f;
	float previous = hen.heading;
	for (int k = 0; k < 30; k++) {
		frames(1);
		// Home lies half a turn away, where both ways round are equally short, so the size of the
		// turn is checked and not its sign. Thirty frames of 2/60 add up to 1 radian.
		EXPECT_NEAR(std::fabs(hen.heading - previous), 2.0f / 60.0f, 1e-4f) << k;
		previous = hen.heading;
	}
	// Turning through the short way round toward home, straight behind it at −z.
	EXPECT_NEAR(std::fabs(hen.heading), 1.0f, 1e-3f);
}
