/*
 * Launches a paper boat from a stone and follows its drift, bobbing, fading and relaunch. The
 * position given to interact() sets the drift direction, frames move the boat, and one boat at a
 * time is afloat. The stone settles on the terrain, or at height zero when there is none.
 */
#include "props/paper_boat.h"
#include "props/usable_prop_fixture.h"

#include <godot_cpp/classes/global_constants.hpp>

#include <cmath>

using namespace godot;

TEST_F(UsablePropTest, APaperBoatDriftsFromTheStoneTowardThePlayerAndShrinksAway) {
	add_terrain();
	PaperBoat *stone = add_prop<PaperBoat>("PaperBoat", Vector3(-4, 0, 3));
	const Vector3 at = stone->get_global_position();
	EXPECT_FLOAT_EQ(at.y, terrain->height_at(-4, 3));
	const float w = terrain->water_level;
	stone->call("interact", at + Vector3(1, 0, 0));
	EXPECT_EQ(String(stone->call("get_prompt")), String::utf8("小船还在漂"));
	EXPECT_TRUE(stone->boat->get_global_position().is_equal_approx(Vector3(at.x, w + 0.02f, at.z)));
	frames(600);
	const Vector3 boat = stone->boat->get_global_position();
	EXPECT_NEAR(boat.x, at.x + 3.3816f, 2e-3f);
	// The boat bobs by 0.01 * sin(3 * age) around 0.02 above the water. At 10 s, sin(30) is about
	// -0.988, which leaves 0.0101.
	EXPECT_NEAR(boat.y, w + 0.0101f, 2e-4f);
	EXPECT_NEAR(boat.z, at.z - 0.0759f, 2e-3f);
	EXPECT_NEAR(stone->boat->get_rotation().y, 1.7687f, 2e-3f);
	EXPECT_TRUE(stone->ripple->is_visible());
	EXPECT_NEAR(stone->ripple->get_global_position().y, w + 0.01f, 1e-5f);

	// A press while the boat is afloat changes neither the launch count nor the direction it is
	// already taking.
	stone->call("interact", at + Vector3(0, 0, 5));
	EXPECT_EQ(int(stone->call("get_launches")), 1);
	EXPECT_EQ(stone->drift_dir, Vector3(1, 0, 0));

	frames(540);
	EXPECT_NEAR(stone->drift_age, 19.0f, 1e-3f);
	// One second before its end at 20 s, the boat is down to half size.
	EXPECT_NEAR(stone->boat->get_scale().x, 0.5f, 1e-3f);
	frames(61);
	EXPECT_FALSE(bool(stone->call("get_active")));
	EXPECT_FALSE(stone->boat->is_visible());
	EXPECT_FALSE(stone->ripple->is_visible());
	EXPECT_EQ(String(stone->call("get_prompt")), String::utf8("按 E 折一只纸船"));

	// A player on the stone itself sends the next one toward -z, at full size again.
	stone->call("interact", at + Vector3(0.05f, 0, 0.05f));
	// The player is about 0.07 m from the stone, too close to give a usable direction, so a fixed
	// one takes over.
	EXPECT_EQ(stone->drift_dir, Vector3(0, 0, -1));
	EXPECT_TRUE(stone->boat->get_scale().is_equal_approx(Vector3(1, 1, 1)));
	EXPECT_EQ(stone->get_launches(), 2);
}

TEST_F(UsablePropTest, APaperBoatWithoutTerrainFloatsAtTheHeightOfZero) {
	PaperBoat *stone = add_prop<PaperBoat>("PaperBoat", Vector3(1, 3, 1));
	EXPECT_EQ(stone->get_global_position().y, 0.0f);
	stone->interact(Vector3(1, 0, 5));
	frames(1);
	EXPECT_NEAR(stone->boat->get_global_position().y, 0.02f + 0.01f * std::sin(3.0f / 60.0f), 1e-6f);
}
