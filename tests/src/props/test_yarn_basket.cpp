/*
 * Touches a yarn basket twice, then steps it long enough to measure the full swing of its needles.
 */
#include "props/garden_prop_fixture.h"
#include "props/scene_reach.h"
#include "props/yarn_basket.h"

#include <cmath>

using namespace godot;

TEST_F(GardenPropTest, TheYarnBasketCountsEveryTouchAndItsNeedlesSwayGently) {
	add_director();
	YarnBasket *basket = add_prop<YarnBasket>("YarnBasket", Vector3(2, 3, 4));
	basket->call("interact", Vector3());
	basket->call("interact", Vector3());
	EXPECT_EQ(int(basket->call("get_touches")), 2);
	ASSERT_EQ(hint_count(), 2u);
	for (const auto &hint : director->hints) {
		EXPECT_EQ(hint, std::make_pair(String::utf8("毛线软软的 · 有太阳晒过的味道"), 2.6f));
	}
	float widest = 0.0f;
	// One sway takes 2π / 0.9, about 6.98 s or 419 frames, so 420 steps cover a whole cycle and
	// must come close to the 0.04 peak.
	for (int k = 0; k < 420; k++) {
		step();
		widest = std::fmax(widest, std::fabs(basket->needles->get_rotation().y));
	}
	EXPECT_LE(widest, 0.04f);
	EXPECT_GT(widest, 0.039f);
	EXPECT_NEAR(basket->needles->get_rotation().y, 0.04f * std::sin(0.9f * basket->clock), 1e-6f);
	EXPECT_EQ(String(basket->call("get_prompt")), String::utf8("按 E 摸摸毛线"));
}
