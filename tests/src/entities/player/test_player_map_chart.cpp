/*
 * Paints the player's map chart once and compares a few known pixels with the colours expected
 * there, without a scene or a player.
 */
#include "entities/player/player.h"

#include <godot_cpp/classes/image.hpp>
#include <gtest/gtest.h>

#include "test_support.h"

using namespace godot;

class PlayerMapChartTest : public GameTest {};

// The chart stores 8-bit channels, truncated, so a colour is right within 1/255.
TEST_F(PlayerMapChartTest, LandmarkPixels) {
	const Ref<Image> chart = Player::paint_map_chart();
	ASSERT_TRUE(chart.is_valid());
	ASSERT_EQ(chart->get_width(), 256);
	ASSERT_EQ(chart->get_height(), 256);
	EXPECT_EQ(chart->get_format(), Image::FORMAT_RGBA8);
	EXPECT_FALSE(chart->has_mipmaps());
	struct Case {
		// The label is printed when a check fails; i is the pixel column and j the row.
		const char *what;
		int i, j;
		Color colour;
	};
	const Case cases[] = {
		{ "the yard over the lake, just off the origin", 128, 128, Color(0.72f, 0.62f, 0.48f, 1) },
		{ "mountain snow under the rim", 255, 255, Color(0.74f, 0.715f, 0.68f, 1) },
		{ "a dark pitch band", 198, 68, Color(0.28f, 0.54f, 0.26f, 1) },
		{ "a garden cell in the pasture", 142, 139, Color(0.78f, 0.542f, 0.343f, 1) },
	};
	for (const Case &c : cases) {
		const Color got = chart->get_pixel(c.i, c.j);
		// Truncation can lose almost one step of 1/255, and the extra half step absorbs float
		// rounding. For example 0.72 · 255 = 183.6 is stored as 183, which reads back as 0.7176.
		EXPECT_NEAR(got.r, c.colour.r, 1.5f / 255.0f) << c.what;
		EXPECT_NEAR(got.g, c.colour.g, 1.5f / 255.0f) << c.what;
		EXPECT_NEAR(got.b, c.colour.b, 1.5f / 255.0f) << c.what;
		// Full alpha is stored as 255 and reads back as exactly 1, so it needs no tolerance.
		EXPECT_EQ(got.a, 1.0f) << c.what;
	}
}
