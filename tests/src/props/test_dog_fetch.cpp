/*
 * Drives DogFetch through its cycle: a press throws the ball, the dog runs to it, carries it back,
 * drops it, pauses and is idle again. The tests press with interact, advance the scene with frames
 * and watch the state, the wag, the bark and the positions of dog and ball. A throw takes its
 * start from the interact argument but its direction from the Player's facing, so the player has
 * to be in the scene before the press. Presses outside IDLE are ignored, which is why one test
 * resets the state by hand between throws.
 */
#include "props/camp_yard_fixture.h"
#include "props/dog_fetch.h"
#include "props/scene_reach.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <cmath>

using namespace godot;

// ---- DogFetch ----------------------------------------------------------------------------------------

TEST_F(CampYardPropTest, AThrownBallLandsAheadAndTheDogBringsItBackToThePlayer) {
	struct Case {
		const char *what;
		bool with_terrain;
		Vector3 node;
	};
	const Case cases[] = {
		{ "no terrain: flat ground at 0", false, Vector3(2, 0, 3) },
		{ "the real terrain on the flat pad by the cabin", true, Vector3(12, 0.35f, 8) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Dog and terrain hang under one holder so that a case can be removed whole before the
		// next one builds its own ground.
		Node3D *holder = memnew(Node3D);
		scene_root()->add_child(holder);
		TerrainBuilder *ground = c.with_terrain ? add_idle<TerrainBuilder>("Terrain", holder) : nullptr;
		auto height = [&](float p_x, float p_z) { return ground ? ground->height_at(p_x, p_z) : 0.0f; };
		// The player stands 1 m behind the node on the z axis and faces −z, so the ball flies over
		// the dog's starting place.
		const Vector3 feet(c.node.x, height(c.node.x, c.node.z), c.node.z + 1.0f);
		Player *thrower = add_still_player(feet);
		thrower->facing = Vector3(0, 0, -1);
		DogFetch *dog = spawn_prop<DogFetch>(holder, "DogFetch", c.node);
		frames(1);
		EXPECT_EQ(dog->get_wag(), 1.5f);
		EXPECT_FLOAT_EQ(dog->bark_player->get_pitch_scale(), 1.0f);

		dog->call("interact", feet);
		EXPECT_EQ(dog->get_state(), DogFetch::BALL_FLYING);
		EXPECT_TRUE(dog->bark_player->is_playing());
		EXPECT_FLOAT_EQ(dog->bark_player->get_pitch_scale(), 1.0f);
		EXPECT_TRUE(dog->get_ball_pos().is_equal_approx(feet + Vector3(0, 1.1f, -0.8f)));

		// The frame limit turns a ball that never lands into a failed expectation instead of an
		// endless loop.
		int flight = 0;
		while (dog->get_state() == DogFetch::BALL_FLYING && flight < 400) {
			frames(1);
			flight++;
			// The state is asked again because the frame just run may have landed the ball, and
			// the flying wag no longer applies then.
			if (dog->get_state() == DogFetch::BALL_FLYING) {
				EXPECT_FLOAT_EQ(dog->get_wag(), 2.0f);
			}
		}
		EXPECT_NEAR(flight / 60.0f, 0.75f, 1.5f / 60.0f);
		const Vector3 landed = dog->get_ball_pos();
		// The ball starts 0.8 m ahead and flies at 5.5 m/s for about 0.75 s: 0.8 + 4.125 = 4.925
		// m. The tolerance covers about half a frame of flight.
		EXPECT_NEAR(feet.z - landed.z, 4.93f, 0.06f);
		EXPECT_FLOAT_EQ(landed.x, feet.x);
		EXPECT_FLOAT_EQ(landed.y, height(landed.x, landed.z) + 0.12f);
		EXPECT_TRUE(dog->ball_node->get_global_position().is_equal_approx(landed));

		// Busy: a press changes nothing.
		dog->call("interact", feet);
		EXPECT_EQ(dog->get_state(), DogFetch::RUNNING_TO_BALL);
		EXPECT_EQ(dog->get_ball_pos(), landed);
		EXPECT_EQ(String(dog->call("get_prompt")), String::utf8("小狗正追着球跑…"));

		// The wag is set by the frame's update, so the new state needs to have run before its
		// value can be read.
		frames(2);
		EXPECT_FLOAT_EQ(dog->get_wag(), 9.2f);
		int run = 0;
		while (dog->get_state() == DogFetch::RUNNING_TO_BALL && run++ < 600) {
			frames(1);
		}
		ASSERT_EQ(dog->get_state(), DogFetch::CARRYING_BACK);
		EXPECT_FALSE(dog->ball_node->is_visible());
		frames(2);
		EXPECT_FLOAT_EQ(dog->get_wag(), 9.8f);
		dog->call("interact", feet);
		EXPECT_EQ(dog->get_state(), DogFetch::CARRYING_BACK);

		int carry = 0;
		while (dog->get_state() == DogFetch::CARRYING_BACK && carry++ < 600) {
			frames(1);
		}
		ASSERT_EQ(dog->get_state(), DogFetch::DROPPING);
		EXPECT_EQ(dog->get_fetch_count(), 1);
		EXPECT_EQ(dog->get_wag(), 1.5f);
		// The finished fetch raises the bark to 1.06, and the next throw below still barks at that
		// pitch.
		EXPECT_FLOAT_EQ(dog->bark_player->get_pitch_scale(), 1.06f);
		const Vector3 dog_at = dog->get_dog_pos();
		const Vector3 origin = dog->get_global_position();
		// The dog's x and z are offsets from the node, so the node's origin is added before
		// comparing with the player's world position.
		EXPECT_LT(Vector2(origin.x + dog_at.x - feet.x, origin.z + dog_at.z - feet.z).length(), 0.9f);
		const Vector3 dropped = dog->get_ball_pos();
		// After the drop the ball's x and z are offsets from the node too, unlike in flight, where
		// they were world coordinates. Its y is a world height in both cases.
		EXPECT_FLOAT_EQ(dropped.x, dog_at.x + 0.25f);
		EXPECT_FLOAT_EQ(dropped.z, dog_at.z + 0.25f);
		EXPECT_FLOAT_EQ(dropped.y, height(origin.x + dropped.x, origin.z + dropped.z) + 0.12f);
		EXPECT_TRUE(dog->ball_node->is_visible());
		EXPECT_TRUE(dog->ball_node->get_global_position().is_equal_approx(Vector3(origin.x + dropped.x, dropped.y, origin.z + dropped.z)));

		// The pause after the drop: still busy for a second, then ready for the next throw.
		dog->call("interact", feet);
		EXPECT_EQ(dog->get_state(), DogFetch::DROPPING);
		// Sixty frames make up the full second and the dog is still busy; the 61st frame releases
		// it.
		frames(60);
		EXPECT_EQ(dog->get_state(), DogFetch::DROPPING);
		frames(1);
		EXPECT_EQ(dog->get_state(), DogFetch::IDLE);
		EXPECT_EQ(String(dog->call("get_prompt")), String::utf8("按 E 把球扔出去"));
		dog->call("interact", feet);
		EXPECT_FLOAT_EQ(dog->bark_player->get_pitch_scale(), 1.06f);

		holder->queue_free();
		// The player is not under the holder and must go separately. The frame after it lets the
		// queued deletions happen, so the next case does not meet this thrower.
		thrower->queue_free();
		frames(1);
	}
}

TEST_F(CampYardPropTest, AThrowFollowsTheFacingUnlessItIsTooShort) {
	Player *thrower = add_still_player(Vector3(0, 0, 5));
	DogFetch *dog = add_prop<DogFetch>("DogFetch", Vector3());
	frames(1);
	struct Case {
		Vector3 facing;
		Vector3 along;
	};
	// A facing at least 0.1 long is normalised, a shorter one is replaced by +z. (3, 0, 4) has
	// length 5 and gives (0.6, 0, 0.8); (−0.07, 0, 0.07) is only about 0.099 long and falls back.
	const Case cases[] = {
		{ Vector3(0, 0, -1), Vector3(0, 0, -1) },
		{ Vector3(3, 0, 4), Vector3(0.6f, 0, 0.8f) },
		{ Vector3(-0.07f, 0, 0.07f), Vector3(0, 0, 1) },
		{ Vector3(0.0999f, 0, 0), Vector3(0, 0, 1) },
		{ Vector3(0.1001f, 0, 0), Vector3(1, 0, 0) },
		{ Vector3(), Vector3(0, 0, 1) },
	};
	for (const Case &c : cases) {
		// The previous throw left the dog busy, and a busy dog would ignore the next press.
		dog->state = DogFetch::IDLE;
		thrower->facing = c.facing;
		// The point lies away from the player, which shows that the throw starts from the
		// argument: 2 + 1.1 gives the height 3.1.
		dog->interact(Vector3(1, 2, 3));
		EXPECT_TRUE(dog->ball_pos.is_equal_approx(Vector3(1, 3.1f, 3) + 0.8f * c.along)) << c.facing.x << " " << c.facing.z;
		EXPECT_TRUE(dog->ball_vel.is_equal_approx(5.5f * c.along + Vector3(0, 3.2f, 0))) << c.facing.x << " " << c.facing.z;
	}
}

TEST_F(CampYardPropTest, TheDogStandsOnTheGroundUnderItsLogicWhereverTheNodeIs) {
	add_terrain();
	// Raised 2 m and turned: the dog still stands on the terrain, facing its own heading.
	DogFetch *dog = add_prop<DogFetch>("DogFetch", Vector3(3, 2, -4), Vector3(0, 1.2f, 0));
	add_still_player(Vector3(3, terrain->height_at(3, -1), -1))->facing = Vector3(0, 0, 1);
	frames(1);
	EXPECT_NEAR(dog->dog_node->get_global_position().y, terrain->height_at(3, -4), 1e-5f);
	dog->interact(Vector3(3, terrain->height_at(3, -1), -1));
	int guard = 0;
	while (dog->get_state() != DogFetch::CARRYING_BACK && guard++ < 600) {
		frames(1);
	}
	frames(10);
	const Vector3 at = dog->get_dog_pos();
	const Transform3D drawn = dog->dog_node->get_global_transform();
	// The offset is added without turning it by the node's 1.2 rad: dog positions run along the
	// world axes whatever the node's rotation.
	EXPECT_TRUE(drawn.origin.is_equal_approx(Vector3(3 + at.x, terrain->height_at(3 + at.x, -4 + at.z), -4 + at.z)));
	EXPECT_FLOAT_EQ(at.y, terrain->height_at(3 + at.x, -4 + at.z));
	EXPECT_TRUE(drawn.basis.is_equal_approx(Basis(Vector3(0, 1, 0), dog->dog_yaw)));
	// Carrying the ball back from beyond the player, toward −z.
	EXPECT_NEAR(std::fabs(dog->dog_yaw), 3.14159f, 0.2f);
	// The throwing spot stays with the node.
	EXPECT_EQ(dog->get_interact_pos(), dog->get_global_position() + Vector3(0, 0.4f, 0));
}

TEST_F(CampYardPropTest, WithoutAPlayerTheBallGoesAlongZAndIsDroppedWhereTheDogPicksItUp) {
	DogFetch *dog = add_prop<DogFetch>("DogFetch", Vector3(1, 0, 1));
	frames(1);
	dog->interact(Vector3(1, 0, 1));
	EXPECT_TRUE(dog->ball_vel.is_equal_approx(Vector3(0, 3.2f, 5.5f)));
	int guard = 0;
	while (dog->get_state() != DogFetch::DROPPING && guard++ < 900) {
		frames(1);
	}
	ASSERT_EQ(dog->get_state(), DogFetch::DROPPING);
	EXPECT_EQ(dog->get_fetch_count(), 1);
	// The ball lands about 4.925 m from the node along z, and the dog picks it up from a little
	// short of that. With nobody to return to, it drops the ball there.
	EXPECT_GT(dog->get_dog_pos().z, 4.0f);
	EXPECT_FLOAT_EQ(dog->get_ball_pos().y, 0.12f);
}

TEST_F(CampYardPropTest, ABallCaughtHighIsFetchedFromBelowAfterThreeSeconds) {
	DogFetch *dog = add_prop<DogFetch>("DogFetch", Vector3());
	frames(1);
	dog->interact(Vector3(0, 0, 0));
	// Hold the ball up in the air by hand, as if it had caught on a branch.
	int held = 0;
	while (dog->get_state() == DogFetch::BALL_FLYING && held++ < 300) {
		// Position and speed are put back before every frame, so the ball can sink by no more than
		// one frame's fall and never reaches the ground. Only the time limit can end the flight.
		dog->ball_vel = Vector3();
		dog->ball_pos = Vector3(0, 3, 2);
		frames(1);
	}
	EXPECT_NEAR(held / 60.0f, 3.0f, 1.5f / 60.0f);
	EXPECT_EQ(dog->get_state(), DogFetch::RUNNING_TO_BALL);
	EXPECT_GT(dog->get_ball_pos().y, 2.99f);
	int guard = 0;
	while (dog->get_state() == DogFetch::RUNNING_TO_BALL && guard++ < 300) {
		frames(1);
	}
	EXPECT_EQ(dog->get_state(), DogFetch::CARRYING_BACK);
	// The pickup goes by horizontal distance alone; the 3 m of height between dog and ball does
	// not count.
	EXPECT_LT(Vector2(dog->get_dog_pos().x, dog->get_dog_pos().z - 2.0f).length(), 0.45f);
}

TEST_F(CampYardPropTest, TheBarkFallsFromSixHundredHertzAndStaysTheSameOnEveryRun) {
	const Ref<AudioStreamWAV> bark = DogFetch::make_bark();
	EXPECT_EQ(clip_length(bark), 4851);
	EXPECT_EQ(bark->get_loop_mode(), AudioStreamWAV::LOOP_DISABLED);
	// Two separately built clips must match byte for byte, so nothing random may enter the sound.
	EXPECT_EQ(bark->get_data(), DogFetch::make_bark()->get_data());
	EXPECT_LE(clip_peak(bark), 28000);
	EXPECT_GT(clip_peak(bark), 10000);
	// Starting at zero keeps the bark from opening with a click.
	EXPECT_EQ(clip_sample_at(bark, 0), 0);
}
