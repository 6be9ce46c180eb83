/*
 * Follows a snowman through heap, building, finished figure and thaw, driven by the sky's
 * snow_amount, interact() and counted frames of 1/60 s. The sky has to be in place before the
 * snowman is added, because it is looked up once at ready; the second test relies on that and also
 * checks the generated crunch sound.
 */
#include "props/garden_prop_fixture.h"
#include "props/scene_reach.h"
#include "props/snowman.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>

#include <cmath>

using namespace godot;

TEST_F(GardenPropTest, TheSnowmanGrowsBallByBallOnlyInSnow) {
	add_sky()->snow_amount = 0.05f;
	add_director();
	Snowman *snowman = add_prop<Snowman>("Snowman", Vector3());
	step();
	EXPECT_FALSE(snowman->pile->is_visible());
	EXPECT_FALSE(snowman->body->is_visible());
	// Without enough snow, interact() does nothing at all: no building and no hint.
	snowman->call("interact", Vector3());
	EXPECT_FALSE(snowman->get_building());
	EXPECT_EQ(hint_count(), 0u);
	EXPECT_EQ(String(snowman->call("get_prompt")), String::utf8("按 E 堆雪人"));

	// 0.1f is already enough snow, while 0.0999f further down counts as thaw.
	sky->snow_amount = 0.1f;
	step();
	EXPECT_TRUE(snowman->pile->is_visible());
	snowman->call("interact", Vector3());
	EXPECT_TRUE(bool(snowman->call("get_building")));
	EXPECT_FALSE(snowman->pile->is_visible());
	EXPECT_TRUE(snowman->crunch_voice->is_playing());
	EXPECT_EQ(last_hint(), String::utf8("开始堆雪人 · 滚啊滚，雪球越滚越大"));
	EXPECT_FLOAT_EQ(last_seconds(), 3.0f);
	// An interact during the building is ignored, so the hint count stays at 1.
	snowman->interact(Vector3());
	EXPECT_EQ(hint_count(), 1u);

	// 54 frames are 0.9 s, half of the 1.8 s build: the first ball is full size apart from a
	// wobble of up to 8 percent, the second is partway, and the third has not appeared.
	step(54);
	EXPECT_TRUE(snowman->body->is_visible());
	EXPECT_NEAR(snowman->balls[0]->get_scale().x, 1.0f, 0.08f);
	EXPECT_NEAR(snowman->balls[1]->get_scale().x, 0.571f * (1.0f + 0.08f * std::sin(12.0f * snowman->clock)), 0.002f);
	EXPECT_FALSE(snowman->balls[2]->is_visible());
	EXPECT_FALSE(snowman->face->is_visible());
	EXPECT_EQ(String(snowman->balls[2]->get_name()), String("Ball2"));
	// The face shows once progress passes 0.9, after 1.62 s: not at 97 frames, at 98.
	step(43);
	EXPECT_FALSE(snowman->face->is_visible());
	step(1);
	EXPECT_TRUE(snowman->face->is_visible());
	EXPECT_FALSE(snowman->get_built());
	// 108 float frame times fall a hair short of 1.8 s; the frame after completes it.
	step(10);
	EXPECT_FALSE(snowman->get_built());
	EXPECT_TRUE(snowman->get_building());
	step(1);
	EXPECT_TRUE(bool(snowman->call("get_built")));
	EXPECT_FALSE(snowman->get_building());
	// The wobble has to be gone once built, hence the exact comparison with 1.
	for (MeshInstance3D *ball : snowman->balls) {
		EXPECT_EQ(ball->get_scale(), Vector3(1, 1, 1));
		EXPECT_TRUE(ball->is_visible());
	}
	EXPECT_EQ(String(snowman->call("get_prompt")), String::utf8("按 E 拍拍雪人"));

	for (int pat = 0; pat < 2; pat++) {
		const uint64_t restarts = snowman->puff->_standin_get_restart_count();
		// The sound is stopped first, so that finding it playing afterwards proves this pat
		// started it.
		snowman->crunch_voice->stop();
		snowman->call("interact", Vector3());
		EXPECT_EQ(snowman->puff->_standin_get_restart_count(), restarts + 1);
		EXPECT_TRUE(bool(snowman->call("get_puff_emitting")));
		EXPECT_TRUE(snowman->crunch_voice->is_playing());
		EXPECT_EQ(last_hint(), String::utf8("雪人朝你笑了笑 · 雪粉扑簌簌落下"));
		EXPECT_FLOAT_EQ(last_seconds(), 2.8f);
		step(80);
	}

	// The thaw takes it all at once; the next snow brings the heap back.
	sky->snow_amount = 0.0999f;
	step();
	EXPECT_FALSE(snowman->get_built());
	EXPECT_FALSE(snowman->body->is_visible());
	EXPECT_FALSE(snowman->pile->is_visible());
	EXPECT_EQ(String(snowman->call("get_prompt")), String::utf8("按 E 堆雪人"));
	sky->snow_amount = 0.5f;
	step();
	EXPECT_TRUE(snowman->pile->is_visible());
	snowman->interact(Vector3());
	// 30 frames are 0.5 s, so the thaw strikes in the middle of the build and has to cancel it.
	step(30);
	sky->snow_amount = 0.0f;
	step();
	EXPECT_FALSE(snowman->get_building());
	EXPECT_FALSE(snowman->body->is_visible());
}

TEST_F(GardenPropTest, TheSnowmanKnowsOnlyTheSkyBesideItAtReady) {
	Node3D *yard = memnew(Node3D);
	scene_root()->add_child(yard);
	add_sky()->snow_amount = 1.0f;
	add_director();
	// The snowman's parent is the yard, while the snowy sky hangs elsewhere in the tree and so
	// must have no effect.
	Snowman *snowman = add_prop<Snowman>("Snowman", Vector3(), yard);
	step();
	snowman->interact(Vector3());
	// 120 frames are 2 s, longer than the 1.8 s build, so a build that had started would be
	// finished by now.
	step(120);
	EXPECT_FALSE(snowman->pile->is_visible());
	EXPECT_FALSE(snowman->get_built());
	EXPECT_EQ(hint_count(), 0u);
	// A sky that turns up later is not looked for.
	SkyCycle *late = add_idle<SkyCycle>("SkyCycle", yard);
	late->snow_amount = 1.0f;
	step();
	EXPECT_FALSE(snowman->pile->is_visible());

	const Ref<AudioStreamWAV> crunch = Snowman::make_crunch_sound();
	EXPECT_TRUE(snowman->get_crunch_ready());
	EXPECT_EQ(clip_length(crunch), 9261);
	// Exact sample values can be expected only if the clip is generated the same way each time.
	EXPECT_EQ(clip_sample_at(crunch, 0), 0);
	EXPECT_EQ(clip_sample_at(crunch, 1), 14);
	EXPECT_EQ(crunch->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
}
