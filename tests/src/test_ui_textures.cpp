#include "test_support.h"

#include "ui_textures.h"

#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace godot;

namespace {

// set_pixel stores trunc(c·255), so a read-back channel lies up to one 8-bit step below the painted value;
// the extra 1e-4 covers the four-decimal rounding of the expected values below.
constexpr float PIXEL_TOLERANCE = 1.0f / 255.0f + 1e-4f;
constexpr float NOISE_TOLERANCE = 1e-5f;

struct PixelCase {
	int x;
	int y;
	Color expected;
};

Ref<Image> image_of(const Ref<ImageTexture> &p_texture) {
	if (p_texture.is_null()) {
		return Ref<Image>();
	}
	return p_texture->get_image();
}

void expect_pixels(const Ref<Image> &p_image, const std::vector<PixelCase> &p_cases, const std::string &p_what) {
	ASSERT_TRUE(p_image.is_valid()) << p_what;
	for (const PixelCase &c : p_cases) {
		SCOPED_TRACE(p_what + " pixel (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
		const Color got = p_image->get_pixel(c.x, c.y);
		EXPECT_NEAR(got.r, c.expected.r, PIXEL_TOLERANCE);
		EXPECT_NEAR(got.g, c.expected.g, PIXEL_TOLERANCE);
		EXPECT_NEAR(got.b, c.expected.b, PIXEL_TOLERANCE);
		EXPECT_NEAR(got.a, c.expected.a, PIXEL_TOLERANCE);
	}
}

void expect_canvas(const Ref<Image> &p_image, int p_size) {
	ASSERT_TRUE(p_image.is_valid());
	EXPECT_EQ(p_image->get_width(), p_size);
	EXPECT_EQ(p_image->get_height(), p_size);
	EXPECT_EQ(p_image->get_format(), Image::FORMAT_RGBA8);
	EXPECT_FALSE(p_image->has_mipmaps());
}

bool same_pixels(const Ref<ImageTexture> &p_a, const Ref<ImageTexture> &p_b) {
	const Ref<Image> a = image_of(p_a);
	const Ref<Image> b = image_of(p_b);
	if (a.is_null() || b.is_null()) {
		return false;
	}
	const PackedByteArray da = a->get_data();
	const PackedByteArray db = b->get_data();
	if (da.size() != db.size() || da.size() == 0) {
		return false;
	}
	for (int64_t i = 0; i < da.size(); i++) {
		if (da[i] != db[i]) {
			return false;
		}
	}
	return true;
}

const Color CLEAR(0.0f, 0.0f, 0.0f, 0.0f);
const Color FRAME_OUTER(0.154f, 0.11f, 0.066f, 1.0f);

} // namespace

using UiTexturesTest = GameTest;

TEST_F(UiTexturesTest, ValueNoiseAtLatticePointsAndBetween) {
	EXPECT_EQ(ui_value_noise(0.0f, 0.0f), 0.0f) << "the hash of the origin is 0";

	struct NoiseCase {
		float u;
		float v;
		float expected;
	};
	const NoiseCase cases[] = {
		{ 1.0f, 0.0f, 0.44468f },
		{ 0.0f, 1.0f, 0.64120f },
		{ 1.0f, 1.0f, 0.15051f },
		{ 0.5f, 0.5f, 0.30910f },
		// Halfway along x the smoothstep weight is exactly 1/2: the mean of V(0, 0) and V(1, 0).
		{ 0.5f, 0.0f, 0.22234f },
		// Negative coordinates take the floor, not truncation, and hash through unsigned wrap-around.
		{ -1.0f, 0.0f, 0.09957f },
		{ -0.5f, -0.5f, 0.32379f },
		{ -1.25f, 3.75f, 0.81230f },
	};
	for (const NoiseCase &c : cases) {
		EXPECT_NEAR(ui_value_noise(c.u, c.v), c.expected, NOISE_TOLERANCE) << "N(" << c.u << ", " << c.v << ")";
	}
}

TEST_F(UiTexturesTest, ValueNoiseStaysInUnitRangeAndIsContinuousAcrossCells) {
	for (int j = -40; j <= 40; j++) {
		for (int i = -40; i <= 40; i++) {
			const float u = 0.37f * static_cast<float>(i);
			const float v = 0.29f * static_cast<float>(j);
			const float n = ui_value_noise(u, v);
			ASSERT_GE(n, 0.0f) << u << ", " << v;
			ASSERT_LE(n, 1.0f) << u << ", " << v;
		}
	}
	// On both sides of a lattice line the value matches the line's to within the smoothstep's slope; cells
	// found by truncation instead of the floor break this on the negative side.
	for (int k = -3; k <= 3; k++) {
		const float line = static_cast<float>(k);
		for (const float side : { -1e-4f, 1e-4f }) {
			EXPECT_NEAR(ui_value_noise(line + side, 0.3f), ui_value_noise(line, 0.3f), 1e-3f) << "x = " << k << " " << side;
			EXPECT_NEAR(ui_value_noise(0.7f, line + side), ui_value_noise(0.7f, line), 1e-3f) << "y = " << k << " " << side;
		}
	}
}

TEST_F(UiTexturesTest, PanelFrameAndBoard) {
	const Ref<Image> image = image_of(make_panel_texture());
	expect_canvas(image, 128);
	expect_pixels(image,
			{
					{ 0, 0, FRAME_OUTER },
					{ 127, 64, FRAME_OUTER },
					{ 64, 127, FRAME_OUTER },
					{ 9, 64, Color(0.392f, 0.26f, 0.144f, 1.0f) },
					{ 64, 118, Color(0.392f, 0.26f, 0.144f, 1.0f) },
					// Banded wood: s = 0.82 + 0.12·sin(0.42·5 + 0.03·64).
					{ 5, 64, Color(0.3274f, 0.2401f, 0.1455f, 1.0f) },
					// Board with v ≈ 0.96005 and no chalk haze (w ≈ 0.264).
					{ 64, 64, Color(0.0864f, 0.1440f, 0.1056f, 1.0f) },
					// The strongest chalk haze (w ≈ 0.99766): 13 steps lighter than the plain board there.
					{ 80, 37, Color(0.1407f, 0.1996f, 0.1586f, 1.0f) },
					// Barely past the haze threshold (w ≈ 0.69991): still about three steps lighter.
					{ 114, 56, Color(0.0975f, 0.1552f, 0.1164f, 1.0f) },
			},
			"panel");

	for (int y = 0; y < 128; y++) {
		for (int x = 0; x < 128; x++) {
			ASSERT_EQ(image->get_pixel(x, y).a, 1.0f) << "panel pixel (" << x << ", " << y << ") is not opaque";
		}
	}
}

TEST_F(UiTexturesTest, ButtonShapeAndOutline) {
	struct Scheme {
		bool accent;
		Color outline;
	};
	const Scheme schemes[] = {
		{ false, Color(0.13f, 0.09f, 0.05f, 1.0f) },
		{ true, Color(0.08f, 0.17f, 0.11f, 1.0f) },
	};
	for (const Scheme &scheme : schemes) {
		for (int state = 0; state < 3; state++) {
			const std::string what = std::string(scheme.accent ? "green" : "brown") + " state " + std::to_string(state);
			const Ref<Image> image = image_of(make_button_texture(scheme.accent, state));
			expect_canvas(image, 96);
			expect_pixels(image,
					{
							{ 0, 0, CLEAR },
							{ 1, 1, CLEAR },
							{ 95, 0, CLEAR },
							{ 0, 95, CLEAR },
							{ 95, 95, CLEAR },
							{ 0, 48, scheme.outline },
							{ 48, 0, scheme.outline },
							{ 95, 48, scheme.outline },
							{ 48, 95, scheme.outline },
					},
					what);

			// The core rectangle ends at 89, six pixels from the right and bottom border but seven from the
			// left and top, so the far corners are cut less: 12 + 7 + 7 + 3 clear pixels.
			int transparent = 0;
			for (int y = 0; y < 96; y++) {
				for (int x = 0; x < 96; x++) {
					const float a = image->get_pixel(x, y).a;
					ASSERT_TRUE(a == 0.0f || a == 1.0f) << what << " pixel (" << x << ", " << y << ") alpha " << a;
					transparent += a == 0.0f ? 1 : 0;
				}
			}
			EXPECT_EQ(transparent, 29) << what;
			EXPECT_EQ(image->get_pixel(2, 2).a, 1.0f) << what << ": c ≈ 0.429 lies inside";
			EXPECT_EQ(image->get_pixel(94, 94).a, 1.0f) << what << ": c ≈ 0.429 lies inside";
		}
	}
}

TEST_F(UiTexturesTest, ButtonCentreCarriesTheGrainedStateColour) {
	// Grain at (48, 48): k = 0.96 + 0.05·sin(4·N(9.6, 2.4) + 26.4) ≈ 0.96692; no bevel or rim there.
	constexpr float k = 0.9669199f;
	struct StateCase {
		bool accent;
		int state;
		Color fill;
	};
	const StateCase cases[] = {
		{ false, 0, Color(0.34f, 0.23f, 0.13f) },
		{ false, 1, Color(0.4192f, 0.3224f, 0.2344f) },
		{ false, 2, Color(0.2788f, 0.1886f, 0.1066f) },
		{ true, 0, Color(0.16f, 0.31f, 0.21f) },
		{ true, 1, Color(0.2608f, 0.3928f, 0.3048f) },
		{ true, 2, Color(0.1312f, 0.2542f, 0.1722f) },
	};
	for (const StateCase &c : cases) {
		const std::string what = std::string(c.accent ? "green" : "brown") + " state " + std::to_string(c.state);
		expect_pixels(image_of(make_button_texture(c.accent, c.state)), { { 48, 48, Color(c.fill.r * k, c.fill.g * k, c.fill.b * k, 1.0f) } }, what);
	}
}

TEST_F(UiTexturesTest, ButtonBevelAndGoldRim) {
	// (48, 1) and (48, 2): top highlight band, rim rings 1 and 2; (48, 3): highlight only; (3, 48): left
	// highlight; (92, 48) and (48, 93): shadow bands; (92, 3) and (3, 92): corner blocks without bevel.
	struct BevelCase {
		bool accent;
		int state;
		std::vector<PixelCase> pixels;
	};
	const BevelCase cases[] = {
		{ false, 0,
				{
						{ 48, 1, Color(0.4290f, 0.3420f, 0.2629f, 1.0f) },
						{ 48, 2, Color(0.4228f, 0.3378f, 0.2605f, 1.0f) },
						{ 48, 3, Color(0.4200f, 0.3359f, 0.2594f, 1.0f) },
						{ 3, 48, Color(0.4254f, 0.3396f, 0.2615f, 1.0f) },
						{ 92, 48, Color(0.2471f, 0.1671f, 0.0945f, 1.0f) },
						{ 48, 93, Color(0.2601f, 0.1759f, 0.0994f, 1.0f) },
						{ 92, 3, Color(0.3372f, 0.2281f, 0.1289f, 1.0f) },
						{ 3, 92, Color(0.3432f, 0.2322f, 0.1312f, 1.0f) },
						// The band edges: 7 pixels wide, the shadow starting at 89, corner blocks excluded.
						{ 6, 48, Color(0.4209f, 0.3365f, 0.2598f, 1.0f) },
						{ 7, 48, Color(0.3166f, 0.2142f, 0.1211f, 1.0f) },
						{ 48, 6, Color(0.4336f, 0.3451f, 0.2646f, 1.0f) },
						{ 48, 7, Color(0.3346f, 0.2264f, 0.1279f, 1.0f) },
						{ 88, 48, Color(0.3165f, 0.2141f, 0.1210f, 1.0f) },
						{ 89, 48, Color(0.2456f, 0.1661f, 0.0939f, 1.0f) },
						{ 92, 6, Color(0.3117f, 0.2109f, 0.1192f, 1.0f) },
						{ 92, 7, Color(0.2414f, 0.1633f, 0.0923f, 1.0f) },
						{ 6, 92, Color(0.3416f, 0.2311f, 0.1306f, 1.0f) },
						{ 7, 92, Color(0.2679f, 0.1812f, 0.1024f, 1.0f) },
						{ 88, 3, Color(0.4336f, 0.3451f, 0.2646f, 1.0f) },
						{ 89, 3, Color(0.3346f, 0.2264f, 0.1279f, 1.0f) },
				} },
		{ false, 1,
				{
						{ 48, 1, Color(0.4917f, 0.4151f, 0.3455f, 1.0f) },
						{ 92, 48, Color(0.3046f, 0.2343f, 0.1703f, 1.0f) },
						{ 92, 3, Color(0.4157f, 0.3197f, 0.2325f, 1.0f) },
				} },
		// Pressed: the highlight band darkens and the shadow band lightens, so the button looks sunken.
		{ false, 2,
				{
						{ 48, 1, Color(0.2154f, 0.1457f, 0.0823f, 1.0f) },
						{ 3, 48, Color(0.2125f, 0.1437f, 0.0812f, 1.0f) },
						{ 92, 48, Color(0.3338f, 0.2581f, 0.1894f, 1.0f) },
						{ 48, 93, Color(0.3461f, 0.2665f, 0.1941f, 1.0f) },
						{ 92, 3, Color(0.2765f, 0.1870f, 0.1057f, 1.0f) },
						{ 3, 92, Color(0.2815f, 0.1904f, 0.1076f, 1.0f) },
				} },
		// Green: rings 1 and 2 move 55 % towards gold after the bevel; ring 3 does not.
		{ true, 0,
				{
						{ 48, 1, Color(0.5140f, 0.4849f, 0.3118f, 1.0f) },
						{ 48, 2, Color(0.5127f, 0.4823f, 0.3101f, 1.0f) },
						{ 48, 3, Color(0.2823f, 0.3970f, 0.3206f, 1.0f) },
						{ 3, 48, Color(0.2849f, 0.4020f, 0.3239f, 1.0f) },
						{ 48, 93, Color(0.4401f, 0.4092f, 0.2373f, 1.0f) },
						{ 92, 48, Color(0.1163f, 0.2253f, 0.1526f, 1.0f) },
						{ 92, 3, Color(0.1587f, 0.3074f, 0.2083f, 1.0f) },
				} },
		{ true, 2,
				{
						{ 48, 1, Color(0.4306f, 0.3909f, 0.2249f, 1.0f) },
						{ 48, 3, Color(0.0979f, 0.1897f, 0.1285f, 1.0f) },
						{ 92, 48, Color(0.2100f, 0.3132f, 0.2444f, 1.0f) },
				} },
	};
	for (const BevelCase &c : cases) {
		expect_pixels(image_of(make_button_texture(c.accent, c.state)), c.pixels, std::string(c.accent ? "green" : "brown") + " state " + std::to_string(c.state));
	}
}

TEST_F(UiTexturesTest, ButtonStatesOutsideTheKnownOnesDrawAsNormal) {
	for (const bool accent : { false, true }) {
		const Ref<ImageTexture> normal = make_button_texture(accent, 0);
		for (const int state : { 5, 3, -1 }) {
			EXPECT_TRUE(same_pixels(make_button_texture(accent, state), normal)) << "accent " << accent << " state " << state;
		}
		EXPECT_FALSE(same_pixels(make_button_texture(accent, 1), normal)) << "accent " << accent;
		EXPECT_FALSE(same_pixels(make_button_texture(accent, 2), normal)) << "accent " << accent;
	}
}

TEST_F(UiTexturesTest, WoodPanelFrame) {
	const Ref<Image> image = image_of(make_wood_panel_texture());
	expect_canvas(image, 128);
	std::vector<PixelCase> frame = {
		{ 0, 0, FRAME_OUTER },
		{ 127, 127, FRAME_OUTER },
		{ 9, 64, Color(0.42f, 0.276f, 0.15f, 1.0f) },
		{ 64, 118, Color(0.42f, 0.276f, 0.15f, 1.0f) },
		{ 119, 64, Color(0.28f, 0.2f, 0.12f, 1.0f) },
		// Board just inside the frame, and a plain plank.
		{ 10, 42, Color(0.3217f, 0.2359f, 0.1430f, 1.0f) },
		{ 64, 64, Color(0.3339f, 0.2448f, 0.1484f, 1.0f) },
	};
	for (int x = 1; x <= 8; x++) {
		frame.push_back({ x, 64, Color(0.28f, 0.2f, 0.12f, 1.0f) });
	}
	expect_pixels(image, frame, "wood panel");

	for (int y = 0; y < 128; y++) {
		for (int x = 0; x < 128; x++) {
			ASSERT_EQ(image->get_pixel(x, y).a, 1.0f) << "wood pixel (" << x << ", " << y << ") is not opaque";
		}
	}
}

TEST_F(UiTexturesTest, WoodPanelSeamsWaveAcrossTheColumns) {
	const Ref<Image> image = image_of(make_wood_panel_texture());
	ASSERT_TRUE(image.is_valid());
	// A seam row is 28 % darker than the rows two above and two below it, while the grain changes the tone by
	// well under 15 % over two rows.
	auto seam_rows = [&](int p_x) {
		std::vector<int> rows;
		for (int y = 12; y <= 115; y++) {
			const float here = image->get_pixel(p_x, y).r;
			const float around = std::max(image->get_pixel(p_x, y - 2).r, image->get_pixel(p_x, y + 2).r);
			if (here < 0.85f * around) {
				rows.push_back(y);
			}
		}
		return rows;
	};
	EXPECT_EQ(seam_rows(10), (std::vector<int>{ 43, 44, 89, 90 })) << "8·sin(0.5) ≈ 3.835";
	EXPECT_EQ(seam_rows(20), (std::vector<int>{ 40, 41, 86, 87 })) << "8·sin(1) ≈ 6.732";
	expect_pixels(image, { { 10, 43, Color(0.2305f, 0.1690f, 0.1024f, 1.0f) }, { 20, 41, Color(0.2854f, 0.2093f, 0.1268f, 1.0f) } }, "wood seam");
}

TEST_F(UiTexturesTest, EveryCallPaintsTheSamePixelsIntoNewTextures) {
	struct Maker {
		const char *name;
		Ref<ImageTexture> (*make)();
	};
	const Maker makers[] = {
		{ "panel", &make_panel_texture },
		{ "wood panel", &make_wood_panel_texture },
		{ "brown button", [] { return make_button_texture(false, 0); } },
		{ "brown hover button", [] { return make_button_texture(false, 1); } },
		{ "brown pressed button", [] { return make_button_texture(false, 2); } },
		{ "green button", [] { return make_button_texture(true, 0); } },
		{ "green hover button", [] { return make_button_texture(true, 1); } },
		{ "green pressed button", [] { return make_button_texture(true, 2); } },
	};
	for (const Maker &maker : makers) {
		const Ref<ImageTexture> first = maker.make();
		const Ref<ImageTexture> second = maker.make();
		ASSERT_TRUE(first.is_valid()) << maker.name;
		ASSERT_TRUE(second.is_valid()) << maker.name;
		EXPECT_NE(first.ptr(), second.ptr()) << maker.name << ": textures are never shared";
		EXPECT_TRUE(same_pixels(first, second)) << maker.name;
		// A picture painted over and handed back to its texture leaves the next one as it was.
		const Ref<Image> over = first->get_image();
		over->fill(Color(1.0f, 0.0f, 1.0f, 1.0f));
		first->update(over);
		const Ref<ImageTexture> third = maker.make();
		EXPECT_FALSE(same_pixels(first, third)) << maker.name;
		EXPECT_TRUE(same_pixels(second, third)) << maker.name;
	}
}
