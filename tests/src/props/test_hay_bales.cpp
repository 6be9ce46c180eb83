/*
 * Tests the hay bales' two sparrows, their day and snow switches and their flight from the player.
 * Sky values or the player's position are set first, then frames are stepped and the birds' state
 * is read back. The fixture computes the perches itself, so the tests compare the prop with an
 * independent position. Flights are timed in frames of 1/60 s.
 */
#include "props/hay_bales.h"
#include "wildlife_test_support.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>

#include <cmath>

using namespace godot;

class HayBalesTest : public WildlifeTest {
protected:
	HayBales *hay = nullptr;

	HayBales *add_hay(const Vector3 &p_position = Vector3(20, 0, 22)) {
		hay = memnew(HayBales);
		hay->set_name("HayBales");
		hay->set_position(p_position);
		scene_root()->add_child(hay);
		return hay;
	}
	// World position of perch p_k, leaving out the node's rotation on purpose. Perch 1 lies at
	// (1.0, 0.05, 1.4) from the node.
	Vector3 perch(int p_k) const {
		return hay->get_global_position() + Vector3(1.2f * p_k - 0.2f, 0.05f, 1.1f + 0.3f * p_k);
	}
	// A perched bird's hop tops out at 0.045 + 0.02 = 0.065, so a height of 0.6 separates the two
	// states clearly.
	bool circling(int p_k) const {
		const Vector3 at = hay->sparrows[p_k]->get_position();
		return at.y > 0.6f;
	}
};

TEST_F(HayBalesTest, ThreeBalesAPitchforkStrawAndTwoSparrowsOnTheirPerches) {
	add_hay();
	EXPECT_EQ(hay->get_bale_count(), 3);
	for (int b = 0; b < 3; b++) {
		EXPECT_FALSE(hay->snow_caps[b]->is_visible());
	}
	EXPECT_TRUE(hay->snow_caps[2]->get_position().is_equal_approx(Vector3(-0.1f, 2.07f, 0.02f)));
	CPUParticles3D *motes = Object::cast_to<CPUParticles3D>(hay->get_node_or_null(NodePath("StrawMotes")));
	ASSERT_NE(motes, nullptr);
	EXPECT_EQ(motes->get_amount(), 14);
	EXPECT_TRUE(motes->is_emitting());
	for (int k = 0; k < 2; k++) {
		EXPECT_EQ(hay->sparrows[k]->get_name(), StringName(String("Sparrow") + String::num_int64(k)));
		EXPECT_TRUE(hay->sparrows[k]->get_position().is_equal_approx(Vector3(1.2f * k - 0.2f, 0.05f, 1.1f + 0.3f * k)));
		EXPECT_EQ(hay->sparrows[k]->get_child_count(), 6);
	}
}

TEST_F(HayBalesTest, SparrowsShowByDayAndSnowCapsTheBales) {
	add_sky();
	add_hay();
	struct Case {
		float time, snow;
		int birds;
		bool caps;
	};
	// All three limits are exclusive: birds need a time strictly between 0.27 and 0.73, and caps
	// need snow above 0.45.
	const Case cases[] = {
		{ 0.5f, 0.0f, 2, false },
		{ 0.27f, 0.0f, 0, false },
		{ 0.2701f, 0.0f, 2, false },
		{ 0.73f, 0.0f, 0, false },
		{ 0.7299f, 0.0f, 2, false },
		{ 0.5f, 0.45f, 2, false },
		{ 0.5f, 0.4501f, 2, true },
	};
	for (const Case &c : cases) {
		sky->time_of_day = c.time;
		sky->snow_amount = c.snow;
		step(1);
		EXPECT_EQ(hay->get_birds_visible(), c.birds) << c.time;
		EXPECT_EQ(hay->sparrows[0]->is_visible(), c.birds == 2) << c.time;
		EXPECT_EQ(hay->get_snow_covered(), c.caps) << c.snow;
		for (MeshInstance3D *cap : hay->snow_caps) {
			EXPECT_EQ(cap->is_visible(), c.caps) << c.snow;
		}
	}
	// Perched: a slow hop and peck about the perch.
	const float t = hay->anim_time;
	const Vector3 at = hay->sparrows[1]->get_position();
	EXPECT_NEAR(at.x, 1.0f + 0.1f * std::sin(0.7f * t + 1.0f), 1e-5f);
	EXPECT_NEAR(at.y, 0.045f + 0.02f * std::fabs(std::sin(2.2f * t + 1.0f)), 1e-5f);
}

TEST_F(HayBalesTest, APlayerBesideAPerchKeepsThatSparrowCirclingInBackToBackFlights) {
	add_sky();
	add_hay();
	add_player(perch(0) + Vector3(-2.0f, 0, 0));
	int landed_frames = 0;
	int starts = 0;
	bool was_fleeing = false;
	for (int frame = 0; frame < 60 * 9; frame++) {
		step(1);
		landed_frames += hay->fleeing[0] ? 0 : 1;
		// Counts the change from landed to fleeing, so a flight that lasts many frames adds one.
		starts += hay->fleeing[0] && !was_fleeing ? 1 : 0;
		was_fleeing = hay->fleeing[0];
		if (hay->fleeing[0]) {
			EXPECT_TRUE(circling(0)) << frame;
		}
		// The other perch is 3.2 m away: that sparrow stays put.
		EXPECT_FALSE(hay->fleeing[1]);
	}
	// A flight ends and the next starts on the frame after: one landed frame per 2.2 s flight.
	EXPECT_EQ(starts, 5);
	EXPECT_LE(landed_frames, 4);
	EXPECT_GT(hay->wings[0][0]->get_rotation().z, 0.19f);

	// The player walks away: the flight runs out and the bird is back on its perch at once.
	player->set_position(perch(0) + Vector3(6, 0, 0));
	// 140 frames outlast a whole 2.2 s flight, which is 132 frames, however recently the last one
	// began.
	step(140);
	EXPECT_FALSE(hay->fleeing[0]);
	EXPECT_FALSE(circling(0));
	EXPECT_EQ(hay->wings[0][0]->get_rotation(), Vector3());
}

TEST_F(HayBalesTest, TheNearTestUsesThePerchNotTheBirdAndIgnoresTheNodesTurn) {
	add_sky();
	add_hay();
	hay->set_rotation(Vector3(0, 1.5f, 0));
	// 2.39 m from the unturned perch of sparrow 1.
	add_player(perch(1) + Vector3(0, 0, 2.39f));
	step(1);
	EXPECT_TRUE(hay->fleeing[1]);
	// The timer is set to 2.2 and already loses one frame's time in the step that starts the
	// flight.
	EXPECT_NEAR(hay->flee_timers[1], 2.2f - 1.0f / 60.0f, 1e-6f);
	player->set_position(perch(1) + Vector3(0, 0, 2.41f));
	// A flight runs out its time even when the player is far off, so it is cleared by hand to test
	// the distance alone. The limit lies between 2.39 and 2.41 m.
	hay->fleeing[1] = false;
	step(1);
	EXPECT_FALSE(hay->fleeing[1]);
}
