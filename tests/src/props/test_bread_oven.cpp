/*
 * Drives an oven prop frame by frame through whole bakes, a press in the middle of a bake, and
 * changing snow. Interacting starts a timer that the frames run down; fire and smoke last as long
 * as it does, and its end leaves the bread and a hint. The frame counts are exact, so a change to
 * the step length or the bake time moves the expected end.
 */
#include "props/bread_oven.h"
#include "props/camp_yard_fixture.h"
#include "props/scene_reach.h"

#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <cmath>

using namespace godot;

// ---- BreadOven ---------------------------------------------------------------------------------------

TEST_F(CampYardPropTest, TheOvenBakesForSixSecondsAndTheLoafStays) {
	add_director();
	add_terrain();
	// The given height 5 and yaw 0.7 must both be overridden: the oven takes its height from the
	// terrain and its yaw is 2.2.
	BreadOven *oven = add_prop<BreadOven>("BreadOven", Vector3(30, 5, -3), Vector3(0, 0.7f, 0));
	EXPECT_FLOAT_EQ(oven->get_rotation().y, 2.2f);
	EXPECT_FLOAT_EQ(oven->get_global_position().y, terrain->height_at(30, -3));
	EXPECT_EQ(oven->get_interact_pos(), oven->get_global_position() + Vector3(0, 0.75f, 0));
	frames(1);
	EXPECT_FALSE(oven->has_bread());
	EXPECT_FALSE(oven->fire_light->is_visible());

	for (int bake = 1; bake <= 2; bake++) {
		oven->call("interact", Vector3());
		EXPECT_TRUE(bool(oven->call("is_baking")));
		// The summed frame time reaches 6 s in frame 360, and that frame ends the bake.
		for (int k = 1; k < 360; k++) {
			frames(1);
			ASSERT_TRUE(oven->is_baking()) << k;
		}
		EXPECT_TRUE(oven->fire_light->is_visible());
		EXPECT_TRUE(oven->smoke->is_emitting());
		// Read after the frame, so it is the clock value the oven used for this flicker. The
		// energy stays within 0.6 ± 0.26.
		const float t = oven->time;
		EXPECT_NEAR(oven->fire_light->get_param(Light3D::PARAM_ENERGY), 0.6f + 0.18f * std::sin(9.0f * t) + 0.08f * std::sin(23.0f * t), 1e-6f);
		// A bake counts only once it is finished.
		EXPECT_EQ(oven->get_bakes(), bake - 1);
		frames(1);
		EXPECT_FALSE(oven->is_baking());
		EXPECT_EQ(int(oven->call("get_bakes")), bake);
		EXPECT_TRUE(bool(oven->call("has_bread")));
		EXPECT_EQ(last_hint(), String::utf8("面包出炉 · 外壳脆，掰开还冒热气"));
		EXPECT_FLOAT_EQ(last_seconds(), 3.0f);
		EXPECT_FALSE(oven->fire_light->is_visible());
		EXPECT_FALSE(oven->smoke->is_emitting());
		EXPECT_EQ(String(oven->call("get_prompt")), String::utf8("按 E 生火烤面包"));
	}
	frames(7);
	EXPECT_NEAR(oven->bread_node->get_scale().y, 1.0f + 0.01f * std::sin(2.0f * oven->time), 1e-6f);
}

TEST_F(CampYardPropTest, APressDuringTheBakeLeavesItsTimer) {
	add_director();
	BreadOven *oven = add_prop<BreadOven>("BreadOven", Vector3());
	oven->interact(Vector3());
	frames(200);
	// No frame runs between the two readings, so a restarted timer would show at once.
	const float left = oven->bake_timer;
	oven->interact(Vector3());
	EXPECT_EQ(oven->bake_timer, left);
	EXPECT_EQ(last_hint(), String::utf8("炉膛里的柴噼啪响 · 面包还在里头"));
	// 200 + 159 = 359 frames, one short of the end; the press has neither lengthened nor shortened
	// the bake.
	frames(159);
	EXPECT_TRUE(oven->is_baking());
	frames(1);
	EXPECT_FALSE(oven->is_baking());
}

TEST_F(CampYardPropTest, TheOvensSnowCapShowsOnlyAboveThreeFive) {
	BreadOven *oven = add_prop<BreadOven>("BreadOven", Vector3());
	frames(1);
	EXPECT_FALSE(oven->snow_cap->is_visible());
	// The sky arrives after the oven is ready, so the oven has to pick it up later.
	add_sky();
	struct Case {
		float snow;
		bool capped;
	};
	// The limit itself does not count as above, and the last case checks that the cap disappears
	// again.
	const Case cases[] = { { 0.35f, false }, { 0.3501f, true }, { 1.0f, true }, { 0.0f, false } };
	for (const Case &c : cases) {
		sky->snow_amount = c.snow;
		frames(1);
		EXPECT_EQ(oven->snow_cap->is_visible(), c.capped) << c.snow;
	}
}
