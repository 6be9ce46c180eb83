/*
 * Throws a paper plane and follows it through launch, a sink that is capped, landing, the short
 * rest that blocks a new throw, and the time limit on a flight that never lands. The throw needs a
 * player the stand has found during a frame, and takes its direction from where that player faces.
 * Some tests write flying and rest_timer directly to get past the rest between throws.
 */
#include "props/paper_plane.h"
#include "props/usable_prop_fixture.h"

#include <godot_cpp/classes/global_constants.hpp>

using namespace godot;

TEST_F(UsablePropTest, APaperPlaneGlidesWithACappedSinkAndLandsFlat) {
	add_terrain();
	Player *thrower = add_player(Vector3(0, 0, 10));
	hold_still(thrower);
	PaperPlane *stand = add_prop<PaperPlane>("PaperPlane", Vector3(0, 0, 8));
	stand->call("interact", Vector3(0, 0, 10));
	EXPECT_EQ(stand->get_flights(), 0); // before the first frame the player is not known yet
	frames(1);

	struct Case {
		Vector3 facing;
		Vector3 dir;
	};
	const Case cases[] = {
		{ Vector3(0, 0, 0), Vector3(0, 0, 1) },
		{ Vector3(0.07f, 0, 0.07f), Vector3(0, 0, 1) },
		{ Vector3(-1, 0, 0), Vector3(-1, 0, 0) },
	};
	const Vector3 from(2, terrain->height_at(2, 9) + 40.0f, 9);
	for (const Case &c : cases) {
		thrower->facing = c.facing;
		// Without clearing both fields the next press would be ignored as coming during a flight
		// or a rest.
		stand->flying = false;
		stand->rest_timer = 0.0f;
		stand->call("interact", from);
		EXPECT_TRUE(stand->get_active());
		EXPECT_EQ(String(stand->call("get_prompt")), String::utf8("纸飞机还在飞"));
		EXPECT_TRUE(stand->plane->get_global_position().is_equal_approx(from + 0.7f * c.dir + Vector3(0, 1.25f, 0))) << c.facing.x;
		EXPECT_TRUE(stand->velocity.is_equal_approx(6.0f * c.dir + Vector3(0, 1.6f, 0))) << c.facing.x;
	}
	EXPECT_EQ(stand->get_flights(), 3);
	stand->call("interact", from);
	EXPECT_EQ(stand->get_flights(), 3);

	// High above the ground, no sky: the sink reaches its cap and stays there.
	float lowest = 0.0f;
	// Ten seconds at no more than 1.1 m/s cost at most 11 m, so a plane thrown 40 m up is still in
	// the air at the end.
	for (int k = 0; k < 600; k++) {
		frames(1);
		lowest = std::min(lowest, stand->velocity.y);
	}
	EXPECT_FLOAT_EQ(lowest, -1.1f);
	EXPECT_TRUE(stand->get_active());

	// From a stand's height it comes down and lies flat on the ground.
	stand->flying = false;
	stand->rest_timer = 0.0f;
	thrower->facing = Vector3(0, 0, 1);
	stand->call("interact", Vector3(0, terrain->height_at(0, 10), 10));
	int guard = 0;
	// The guard allows 15 s, longer than the 14 s flight limit, so a plane that misses the ground
	// fails an assertion below and does not hang the test.
	while (stand->get_active() && guard++ < 900) {
		frames(1);
	}
	ASSERT_FALSE(stand->get_active());
	const Vector3 down = stand->plane->get_global_position();
	EXPECT_NEAR(down.y, terrain->height_at(down.x, down.z) + 0.04f, 1e-4f);
	EXPECT_EQ(stand->plane->get_rotation().x, 0.0f);
	EXPECT_EQ(stand->plane->get_rotation().z, 0.0f);
	EXPECT_TRUE(stand->plane->is_visible());

	// Within 0.8 s of landing a press does nothing; after it the plane goes again.
	frames(40);
	stand->call("interact", Vector3(0, 0, 10));
	EXPECT_FALSE(stand->get_active());
	frames(10);
	stand->call("interact", Vector3(0, 0, 10));
	EXPECT_TRUE(stand->get_active());
	EXPECT_EQ(stand->get_flights(), 5);
}

TEST_F(UsablePropTest, APaperPlaneThatNeverLandsHangsAfterFourteenSecondsThenGoes) {
	Node3D *thrower = add_stand_in(Vector3(0, 0, 0));
	(void)thrower;
	PaperPlane *stand = add_prop<PaperPlane>("PaperPlane", Vector3(0, 0, 0));
	EXPECT_EQ(stand->get_plane_pos(), Vector3());
	frames(1);
	// From 200 m up the plane loses only some 15 m in its 14 s, so it cannot reach the ground
	// before the time limit.
	stand->call("interact", Vector3(0, 200, 0));
	EXPECT_TRUE(stand->velocity.is_equal_approx(Vector3(0, 1.6f, 6)));
	frames(14 * 60 + 2);
	EXPECT_FALSE(stand->get_active());
	const Vector3 hung = stand->plane->get_global_position();
	EXPECT_GT(hung.y, 100.0f);
	frames(5 * 60);
	EXPECT_TRUE(stand->plane->is_visible());
	EXPECT_EQ(stand->plane->get_global_position(), hung);
	// The plane hangs where it stopped for six seconds: it is still there after five, and gone
	// after this last second and its two spare frames.
	frames(62);
	EXPECT_FALSE(stand->plane->is_visible());
	EXPECT_EQ(stand->rest_timer, 0.0f);
}

TEST_F(UsablePropTest, TheBreezeGrowsWithRain) {
	struct Case {
		float rain;
		float amplitude;
	};
	EXPECT_EQ(PaperPlane::breeze_amplitude(nullptr), 0.0f);
	add_sky();
	// The amplitude is 0.2 + 0.6 * rain, so dry air still has a light breeze, while a missing sky
	// gives none.
	const Case cases[] = { { 0.0f, 0.2f }, { 0.5f, 0.5f }, { 1.0f, 0.8f } };
	for (const Case &c : cases) {
		sky->rain_amount = c.rain;
		EXPECT_FLOAT_EQ(PaperPlane::breeze_amplitude(sky), c.amplitude) << c.rain;
	}
}
