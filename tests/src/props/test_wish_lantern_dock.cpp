#include "props/stew_and_lantern_fixture.h"
#include "props/wish_lantern_dock.h"
#include "wildlife_test_support.h"

using namespace godot;

TEST_F(StewAndLanternTest, LanternsDriftOffGlowAtNightAndAreGone) {
	SkyCycle *sky = add_idle<SkyCycle>("SkyCycle");
	sky->time_of_day = 0.5f;
	director = add_director_probe(scene_root());
	WishLanternDock *dock = add_prop<WishLanternDock>("WishLanternDock", Vector3(2, 0.2f, 3));
	EXPECT_EQ(dock->get_active_count(), 0);
	dock->interact(Vector3());
	EXPECT_EQ(director->calls, expected({ "on_wish_lantern", "flash_hint" }));
	EXPECT_EQ(director->hints[0].first, String::utf8("放下一盏河灯 · 愿今夜好梦"));
	EXPECT_FLOAT_EQ(director->hints[0].second, 3.2f);
	const Vector3 start = dock->get_released_pos(0);
	EXPECT_TRUE(start.is_equal_approx(Vector3(2, -0.52f, 4)));
	ASSERT_NE(dock->get_node_or_null(NodePath("WishLantern0")), nullptr);

	// A second press within 5 s does nothing.
	dock->interact(Vector3());
	EXPECT_EQ(dock->lanterns.size(), 1u);
	step(60);
	const Vector3 moved = dock->get_released_pos(0) - start;
	EXPECT_NEAR(Vector2(moved.x, moved.z).length(), 0.22f, 0.005f);
	EXPECT_NEAR(moved.x / moved.z, 0.05f, 1e-3f);
	EXPECT_NEAR(dock->get_released_pos(0).y, -0.52f, 0.0251f);

	// Four afloat is the most.
	for (int i = 0; i < 4; i++) {
		step(5 * 60 + 1);
		dock->interact(Vector3());
	}
	EXPECT_EQ(dock->get_active_count(), 4);
	EXPECT_EQ(dock->lanterns.size(), 4u);

	// At full night the paper glows and the light burns.
	sky->time_of_day = 0.0f;
	step(1);
	EXPECT_NEAR(dock->lanterns[0].material->get_emission_energy_multiplier(), 1.98f, 1e-5f);
	EXPECT_NEAR(dock->get_light_energy(), 0.306f, 0.0273f);

	// 45 s after its release the first lantern is gone, its place still known.
	step(45 * 60);
	EXPECT_FALSE(dock->lanterns[0].node.get()->is_visible());
	EXPECT_NE(dock->get_released_pos(0), Vector3());
	EXPECT_EQ(dock->get_released_pos(-1), Vector3());
	EXPECT_EQ(dock->get_released_pos(static_cast<int>(dock->lanterns.size())), Vector3());
	EXPECT_LT(dock->get_active_count(), 4);
	// Keep releasing as lanterns are spent: names and phases count on.
	for (int i = 0; i < 60 && dock->lanterns.size() < 11; i++) {
		dock->interact(Vector3());
		step(5 * 60 + 1);
	}
	ASSERT_GE(dock->lanterns.size(), 11u);
	EXPECT_FLOAT_EQ(dock->lanterns[10].phase, 0.6f);
	EXPECT_NE(dock->get_node_or_null(NodePath("WishLantern10")), nullptr);
}
