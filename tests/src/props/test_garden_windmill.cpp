/*
 * Checks a garden windmill: how its sails sit on the hub, and how rain and snow change their
 * speed. The spin is a speed in radians per second that eases toward a target set by the sky, and
 * turn_per_frame measures the turn that really happens. That helper runs a frame itself, so
 * calling it also moves the spin on.
 */
#include "props/garden_windmill.h"
#include "wildlife_test_support.h"

#include <cmath>

using namespace godot;

class GardenWindmillTest : public WildlifeTest {
protected:
	GardenWindmill *mill = nullptr;

	GardenWindmill *add_mill() {
		mill = memnew(GardenWindmill);
		mill->set_name("GardenWindmill");
		scene_root()->add_child(mill);
		return mill;
	}
	// The sails' turn over one frame, unwrapped.
	float turn_per_frame() {
		const float before = mill->blades->get_rotation().z;
		step(1);
		// The angle can come back wrapped at half a turn: from 3.1 to -3.1 the plain difference is
		// -6.2, and the remainder turns it into the true 0.083.
		return std::remainder(mill->blades->get_rotation().z - before, 6.2831853f);
	}
};

TEST_F(GardenWindmillTest, FourSailsAndSparsTurnOnTheHubAboveTheDoor) {
	add_mill();
	ASSERT_NE(mill->blades, nullptr);
	EXPECT_EQ(mill->blades->get_name(), StringName("Blades"));
	EXPECT_EQ(mill->blades->get_position(), Vector3(0, 2.05f, 0.55f));
	// Hub, then sail and spar by turns.
	ASSERT_EQ(mill->blades->get_child_count(), 9);
	// After the hub at child 0, sail i is child 1 + 2 * i and its spar the next one, so sail 2 is
	// child 5.
	for (int i = 0; i < 4; i++) {
		const float a = i * 1.5707964f;
		const Node3D *sail = Object::cast_to<Node3D>(mill->blades->get_child(1 + 2 * i));
		const Node3D *spar = Object::cast_to<Node3D>(mill->blades->get_child(2 + 2 * i));
		EXPECT_TRUE(sail->get_position().is_equal_approx(Vector3(0.36f * std::cos(a), 0.36f * std::sin(a), 0))) << i;
		EXPECT_TRUE(spar->get_position().is_equal_approx(Vector3(0.36f * std::cos(a), 0.36f * std::sin(a), 0.02f))) << i;
		EXPECT_NEAR(sail->get_transform().basis.get_column(0).dot(Vector3(std::cos(a), std::sin(a), 0)), 1.0f, 1e-5f) << i;
	}
	EXPECT_FALSE(mill->snow_cap->is_visible());
	EXPECT_EQ(mill->snow_cap->get_position(), Vector3(0, 2.5f, 0));
}

TEST_F(GardenWindmillTest, TheSailsSpeedUpWithTheRainAndStopUnderThickSnow) {
	add_sky();
	add_mill();
	EXPECT_FLOAT_EQ(mill->get_spin(), 1.0f);
	// From 1.0 toward 1.2 on the first frame, at 0.7 per second.
	const float first = turn_per_frame();
	// The ease covers a share of the remaining gap, here 0.7 / 60 of 0.2, for a spin of about
	// 1.0023.
	const float spin = 1.0f + (0.7f / 60.0f) * 0.2f;
	EXPECT_NEAR(mill->get_spin(), spin, 1e-6f);
	EXPECT_NEAR(first, spin / 60.0f, 1e-5f);

	struct Case {
		float rain, snow, settled;
		bool snowed;
	};
	// The target is 1.2 plus 4 times the rain, and zero once snow passes 0.45. The last row shows
	// that stopped sails start again.
	const Case cases[] = {
		{ 0.0f, 0.0f, 1.2f, false },
		{ 1.0f, 0.0f, 5.2f, false },
		{ 0.5f, 0.45f, 3.2f, false },
		{ 1.0f, 0.4501f, 0.0f, true },
		{ 0.0f, 0.0f, 1.2f, false },
	};
	for (const Case &c : cases) {
		sky->rain_amount = c.rain;
		sky->snow_amount = c.snow;
		step(1);
		// The cap shows at once; the sails take their time.
		EXPECT_EQ(mill->get_snowed(), c.snowed) << c.rain << " " << c.snow;
		EXPECT_EQ(mill->snow_cap->is_visible(), c.snowed);
		// Over 1800 frames the gap shrinks to about a billionth of its size, far inside the
		// tolerance.
		step(60 * 30);
		EXPECT_NEAR(mill->get_spin(), c.settled, 1e-4f) << c.rain << " " << c.snow;
		EXPECT_NEAR(turn_per_frame(), c.settled / 60.0f, 1e-4f);
		const Vector3 turn = mill->blades->get_rotation();
		EXPECT_FLOAT_EQ(turn.x, 0.0f);
		EXPECT_FLOAT_EQ(turn.y, 0.0f);
	}
}
