#include "props/dragonfly_dips.h"
#include "props/meadow_life_fixture.h"
#include "world/terrain_builder.h"

#include <cmath>

using namespace godot;

TEST_F(MeadowLifeTest, DragonfliesStayInForTheEdgesOfTheirFineDayWindow) {
	add_sky();
	DragonflyDips *flies = add_named<DragonflyDips>("DragonflyDips");
	const struct {
		float time_of_day;
		float rain;
		float snow;
		int visible;
	} table[] = {
		{ 0.29f, 0, 0, 0 },
		{ 0.7f, 0, 0, 0 },
		{ 0.5f, 0.3f, 0, 0 },
		{ 0.5f, 0, 0.3f, 0 },
		{ 0.2901f, 0.29f, 0.29f, 3 },
		{ 0.6999f, 0, 0, 3 },
	};
	for (const auto &row : table) {
		SCOPED_TRACE(testing::Message() << row.time_of_day << " rain " << row.rain << " snow " << row.snow);
		sky->time_of_day = row.time_of_day;
		sky->rain_amount = row.rain;
		sky->snow_amount = row.snow;
		step();
		EXPECT_EQ(flies->get_visible_count(), row.visible);
		EXPECT_EQ(flies->dragonflies[1]->is_visible(), row.visible == 3);
	}
}

// Each dip is counted once, at its first frame, whatever the frame rate.
TEST_F(MeadowLifeTest, DipsGrowByExactlyThreeEveryFourSecondsAtAnyFrameRate) {
	for (const int fps : { 30, 60, 144 }) {
		SCOPED_TRACE(fps);
		DragonflyDips *flies = add_named<DragonflyDips>("DragonflyDips");
		const double dt = 1.0 / fps;
		step(1, dt);
		// Dragonflies 0 and 1 start inside their dips and count them at once.
		EXPECT_EQ(flies->get_dips(), 2);
		step(2 * fps - 1, dt);
		int last = flies->get_dips();
		for (int period = 0; period < 5; period++) {
			step(4 * fps, dt);
			EXPECT_EQ(flies->get_dips() - last, 3) << period;
			last = flies->get_dips();
		}
		flies->queue_free();
		step(1, dt);
	}
}

TEST_F(MeadowLifeTest, ADipTouchesTheWaterAndItsRippleSpreadsThenHides) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	DragonflyDips *flies = add_named<DragonflyDips>("DragonflyDips");
	step();
	const float water = terrain->water_level;
	EXPECT_NEAR(flies->dragonflies[0]->get_position().y, water + 0.02f, 1e-5f);
	EXPECT_TRUE(flies->ripples[0]->is_visible());
	EXPECT_NEAR(flies->ripples[0]->get_scale().x, 0.35f + 1.1f * 1.4f / 60.0f, 1e-4f);
	EXPECT_NEAR(flies->ripples[0]->get_position().y, water + 0.015f, 1e-5f);
	// Dragonfly 0 circles at 1.6 m.
	const Vector3 at = flies->dragonflies[0]->get_position();
	EXPECT_NEAR(Vector2(at.x, at.z).length(), 1.6f, 1e-4f);
	// 0.25 s of dip, then about 0.7 s of spreading up to 1.45, then hidden.
	step(15);
	float widest = 0.0f;
	for (int i = 0; i < 50; i++) {
		step();
		if (flies->ripples[0]->is_visible()) {
			widest = std::fmax(widest, flies->ripples[0]->get_scale().x);
		}
		EXPECT_GT(flies->dragonflies[0]->get_position().y, water + 0.3f);
	}
	EXPECT_NEAR(widest, 1.45f, 1e-4f);
	EXPECT_FALSE(flies->ripples[0]->is_visible());

	// Going in mid-ripple, the ring spreads on where it lies and then hides; it does not hang frozen.
	add_sky();
	step(4 * 60 - 66 + 20);
	ASSERT_TRUE(flies->ripples[0]->is_visible());
	const Vector3 left_at = flies->ripples[0]->get_position();
	const float scale_then = flies->ripples[0]->get_scale().x;
	sky->rain_amount = 0.5f;
	step(5);
	EXPECT_EQ(flies->get_visible_count(), 0);
	EXPECT_GT(flies->ripples[0]->get_scale().x, scale_then);
	EXPECT_EQ(flies->ripples[0]->get_position(), left_at);
	step(45);
	EXPECT_FALSE(flies->ripples[0]->is_visible());
}
