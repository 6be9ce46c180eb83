/*
 * Checks how a Gradient stores and samples its colour points, and how a GradientTexture1D turns a
 * gradient into a row of pixels. Gradient tests mostly build their points with the fixture's ramp
 * helper, sample at chosen offsets and compare colours, exactly where no arithmetic is involved
 * and through colors_near elsewhere. The texture tests reuse that fixture and read pixels back
 * from the generated image. Calls that are expected to be refused run inside a capture, so their
 * error text can be checked next to the unchanged state.
 */
#include "test_util.h"

#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/gradient_texture1_d.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <standin/harness.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace godot;

namespace {

const Color BLACK(0, 0, 0, 1);
const Color WHITE(1, 1, 1, 1);
const Color RED(1, 0, 0, 1);
const Color GREEN(0, 1, 0, 1);
const Color BLUE(0, 0, 1, 1);

::testing::AssertionResult colors_near(const Color &p_actual, const Color &p_expected, float p_tolerance = 1e-5f) {
	for (int i = 0; i < 4; i++) {
		// The comparison is negated instead of written with > so that a NaN channel fails: any
		// comparison with NaN is false, and the negation turns that into a mismatch.
		if (!(std::fabs(p_actual[i] - p_expected[i]) <= p_tolerance)) {
			return ::testing::AssertionFailure() << "got (" << p_actual.r << ", " << p_actual.g << ", " << p_actual.b << ", " << p_actual.a << "), expected ("
												 << p_expected.r << ", " << p_expected.g << ", " << p_expected.b << ", " << p_expected.a << ")";
		}
	}
	return ::testing::AssertionSuccess();
}

class GradientTest : public ::testing::Test {
protected:
	void SetUp() override {
		standin::initialize_engine();
	}

	// Exactly the listed points, the way game code builds a ramp.
	static Ref<Gradient> ramp(const PackedFloat32Array &p_offsets, const PackedColorArray &p_colors) {
		Ref<Gradient> gradient;
		gradient.instantiate();
		// A new gradient already holds two points, which these calls overwrite. set_colors runs
		// last and resizes the list again, so both arrays must have the same length or the listed
		// offsets and colours no longer pair up.
		gradient->set_offsets(p_offsets);
		gradient->set_colors(p_colors);
		return gradient;
	}
};

TEST_F(GradientTest, NewGradientRunsFromBlackToWhite) {
	Ref<Gradient> gradient;
	gradient.instantiate();
	ASSERT_EQ(gradient->get_point_count(), 2);
	EXPECT_EQ(gradient->get_offset(0), 0.0f);
	EXPECT_EQ(gradient->get_color(0), BLACK);
	EXPECT_EQ(gradient->get_offset(1), 1.0f);
	EXPECT_EQ(gradient->get_color(1), WHITE);
	EXPECT_EQ(gradient->get_interpolation_mode(), Gradient::GRADIENT_INTERPOLATE_LINEAR);
	EXPECT_EQ(gradient->get_interpolation_color_space(), Gradient::GRADIENT_COLOR_SPACE_SRGB);
	EXPECT_TRUE(colors_near(gradient->sample(0.25f), Color(0.25f, 0.25f, 0.25f, 1)));
}

// add_point joins the two default points and keeps every point in offset order.
TEST_F(GradientTest, AddPointKeepsPointsSorted) {
	Ref<Gradient> gradient;
	gradient.instantiate();
	// The points are added out of order on purpose: 0.7, 0.2, then 0.5.
	gradient->add_point(0.7f, BLUE);
	gradient->add_point(0.2f, RED);
	gradient->add_point(0.5f, GREEN);
	ASSERT_EQ(gradient->get_point_count(), 5);
	const float offsets[] = { 0.0f, 0.2f, 0.5f, 0.7f, 1.0f };
	const Color colors[] = { BLACK, RED, GREEN, BLUE, WHITE };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(gradient->get_offset(i), offsets[i]) << i;
		EXPECT_EQ(gradient->get_color(i), colors[i]) << i;
	}
	// 0.35 is halfway from red at 0.2 to green at 0.5, since 0.15 / 0.3 = 0.5, so both channels
	// are 0.5.
	EXPECT_TRUE(colors_near(gradient->sample(0.35f), Color(0.5f, 0.5f, 0, 1)));
}

// A listed ramp needs both arrays: each resizes the point list to its own length.
TEST_F(GradientTest, OffsetsAndColorsSetTheListedPoints) {
	Ref<Gradient> gradient = ramp({ 0.0f, 0.4f, 1.0f }, { RED, GREEN, BLUE });
	ASSERT_EQ(gradient->get_point_count(), 3);
	EXPECT_EQ(gradient->get_offsets(), PackedFloat32Array({ 0.0f, 0.4f, 1.0f }));
	EXPECT_EQ(gradient->get_colors(), PackedColorArray({ RED, GREEN, BLUE }));

	Ref<Gradient> resized;
	resized.instantiate();
	// Three offsets replace the two default ones. Points 0 and 1 keep black and white, and only
	// point 2 is new.
	resized->set_offsets({ 0.1f, 0.2f, 0.3f });
	ASSERT_EQ(resized->get_point_count(), 3);
	EXPECT_EQ(resized->get_color(1), WHITE) << "existing points keep their colours";
	EXPECT_EQ(resized->get_color(2), BLACK) << "new points are black";
	// Shrinking to one colour drops points 1 and 2 but leaves the first offset at 0.1. A gradient
	// with one point then has that colour at whatever offset is sampled, here 0.9.
	resized->set_colors({ RED });
	ASSERT_EQ(resized->get_point_count(), 1);
	EXPECT_EQ(resized->get_offset(0), 0.1f);
	EXPECT_EQ(resized->sample(0.9f), RED);
}

// The scene loader sets the arrays by property name.
TEST_F(GradientTest, PropertiesReachThePoints) {
	Ref<Gradient> gradient;
	gradient.instantiate();
	gradient->set("offsets", PackedFloat32Array({ 0.0f, 0.5f }));
	gradient->set("colors", PackedColorArray({ BLUE, RED }));
	// Enum values travel through a Variant as 64-bit integers, hence the cast.
	gradient->set("interpolation_mode", int64_t(Gradient::GRADIENT_INTERPOLATE_CONSTANT));
	EXPECT_EQ(gradient->get_point_count(), 2);
	EXPECT_EQ(gradient->get_interpolation_mode(), Gradient::GRADIENT_INTERPOLATE_CONSTANT);
	EXPECT_EQ(PackedColorArray(gradient->get("colors")), PackedColorArray({ BLUE, RED }));
	// 0.75 lies past the last point at 0.5, so the result is that point's red.
	EXPECT_EQ(Color(gradient->call("sample", 0.75f)), RED);
}

TEST_F(GradientTest, LinearSamplingInterpolatesAndClamps) {
	Ref<Gradient> gradient = ramp({ 0.2f, 0.6f, 0.8f }, { RED, GREEN, Color(0, 0, 1, 0) });
	struct Case {
		float offset;
		Color expected;
	};
	// At 0.3 the sample is (0.3 - 0.2) / 0.4 = 0.25 of the way from red to green. At 0.7 it is
	// halfway from green to transparent blue, so alpha is blended like the other channels and
	// gives 0.5. Offsets outside 0.2 to 0.8 take the nearest end colour, and NaN takes the first
	// one.
	const Case cases[] = {
		{ -5.0f, RED },
		{ 0.0f, RED },
		{ 0.2f, RED },
		{ 0.3f, Color(0.75f, 0.25f, 0, 1) },
		{ 0.6f, GREEN },
		{ 0.7f, Color(0, 0.5f, 0.5f, 0.5f) },
		{ 0.8f, Color(0, 0, 1, 0) },
		{ 3.0f, Color(0, 0, 1, 0) },
		{ std::numeric_limits<float>::quiet_NaN(), RED },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(colors_near(gradient->sample(c.offset), c.expected)) << "offset " << c.offset;
	}
}

// Sampling follows the offsets, not the order the points were given in.
TEST_F(GradientTest, SamplingUsesOffsetOrderOfUnsortedPoints) {
	Ref<Gradient> gradient = ramp({ 1.0f, 0.0f, 0.5f }, { WHITE, BLACK, RED });
	EXPECT_EQ(gradient->get_offset(0), 1.0f) << "the given order is kept";
	// Sorted by offset the points are black at 0, red at 0.5 and white at 1. So 0.25 is halfway
	// from black to red, and 0.75 halfway from red to white.
	EXPECT_TRUE(colors_near(gradient->sample(0.25f), Color(0.5f, 0, 0, 1)));
	EXPECT_TRUE(colors_near(gradient->sample(0.75f), Color(1, 0.5f, 0.5f, 1)));

	Ref<Gradient> swapped;
	swapped.instantiate();
	// Between these two calls both points sit at offset 1. Index 1 must still mean the white point
	// in the second call, otherwise the ends would not come out swapped.
	swapped->set_offset(0, 1.0f);
	swapped->set_offset(1, 0.0f);
	EXPECT_EQ(swapped->sample(0.0f), WHITE);
	EXPECT_EQ(swapped->sample(1.0f), BLACK);
}

TEST_F(GradientTest, ConstantModeHoldsEachPointsColour) {
	Ref<Gradient> gradient = ramp({ 0.0f, 0.5f, 1.0f }, { RED, GREEN, BLUE });
	gradient->set_interpolation_mode(Gradient::GRADIENT_INTERPOLATE_CONSTANT);
	EXPECT_EQ(gradient->sample(0.0f), RED);
	// A point's colour holds up to, but not including, the next offset: 0.49 is still red, while
	// exactly 0.5 is already green.
	EXPECT_EQ(gradient->sample(0.49f), RED);
	EXPECT_EQ(gradient->sample(0.5f), GREEN);
	EXPECT_EQ(gradient->sample(0.99f), GREEN);
	EXPECT_EQ(gradient->sample(1.0f), BLUE);
}

// The cubic curve passes through every point, reproduces an evenly spaced straight ramp and bends
// elsewhere.
TEST_F(GradientTest, CubicModePassesThroughThePoints) {
	Ref<Gradient> straight = ramp({ 0.0f, 0.25f, 0.5f, 0.75f, 1.0f }, { Color(0, 0, 0), Color(0.25f, 0.25f, 0.25f), Color(0.5f, 0.5f, 0.5f), Color(0.75f, 0.75f, 0.75f), Color(1, 1, 1) });
	straight->set_interpolation_mode(Gradient::GRADIENT_INTERPOLATE_CUBIC);
	// These samples fall in the two inner segments, 0.25 to 0.5 and 0.5 to 0.75, which have a
	// further point on either side for the cubic to use.
	for (float t : { 0.3f, 0.4f, 0.6f }) {
		EXPECT_TRUE(colors_near(straight->sample(t), Color(t, t, t, 1))) << t;
	}

	Ref<Gradient> bent = ramp({ 0.0f, 0.5f, 1.0f }, { BLACK, WHITE, BLACK });
	// The same points without the cubic mode serve as the baseline. Linear sampling gives 0.5 at
	// 0.25, so the cubic curve has to rise above 0.55 there.
	Ref<Gradient> linear = ramp({ 0.0f, 0.5f, 1.0f }, { BLACK, WHITE, BLACK });
	bent->set_interpolation_mode(Gradient::GRADIENT_INTERPOLATE_CUBIC);
	EXPECT_TRUE(colors_near(bent->sample(0.5f), WHITE));
	EXPECT_TRUE(colors_near(bent->sample(0.0f), BLACK));
	EXPECT_GT(bent->sample(0.25f).r, linear->sample(0.25f).r + 0.05f);
}

// Interpolating in linear light or in Oklab brightens the midpoint of black to white by known amounts.
TEST_F(GradientTest, ColourSpacesChangeTheMidpoint) {
	struct Case {
		Gradient::ColorSpace space;
		float expected;
	};
	// Half of linear light encodes to about 0.7354 in sRGB. In Oklab the halfway lightness of 0.5
	// is cubed to 0.125 linear light, which encodes to about 0.389, darker than the plain sRGB
	// midpoint of 0.5.
	const Case cases[] = {
		{ Gradient::GRADIENT_COLOR_SPACE_SRGB, 0.5f },
		{ Gradient::GRADIENT_COLOR_SPACE_LINEAR_SRGB, 0.7354f },
		{ Gradient::GRADIENT_COLOR_SPACE_OKLAB, 0.3886f },
	};
	for (const Case &c : cases) {
		Ref<Gradient> gradient;
		gradient.instantiate();
		gradient->set_interpolation_color_space(c.space);
		const Color mid = gradient->sample(0.5f);
		EXPECT_NEAR(mid.r, c.expected, 2e-3f) << int(c.space);
		EXPECT_NEAR(mid.g, c.expected, 2e-3f) << int(c.space);
		EXPECT_NEAR(mid.b, c.expected, 2e-3f) << int(c.space);
		// The end colour must come back as white after the conversion to the chosen space and
		// back; the wider tolerance leaves room for rounding in it.
		EXPECT_TRUE(colors_near(gradient->sample(1.0f), WHITE, 1e-4f)) << int(c.space);
	}
}

TEST_F(GradientTest, RemovePointKeepsTheLastOne) {
	Ref<Gradient> gradient = ramp({ 0.0f, 0.5f, 1.0f }, { RED, GREEN, BLUE });
	gradient->remove_point(1);
	ASSERT_EQ(gradient->get_point_count(), 2);
	// Removing the middle point shifts blue from index 2 down to index 1.
	EXPECT_EQ(gradient->get_color(1), BLUE);
	gradient->remove_point(0);
	ASSERT_EQ(gradient->get_point_count(), 1);
	// Index 0 is valid but names the last remaining point, and index 5 is out of range. Both
	// removals must leave the gradient alone; the text check needs an error from at least one of
	// them.
	const standin::Captured out = test_util::capture([&] {
		gradient->remove_point(0);
		gradient->remove_point(5);
	});
	EXPECT_EQ(gradient->get_point_count(), 1);
	EXPECT_EQ(gradient->sample(0.0f), BLUE);
	EXPECT_TRUE(test_util::contains(out.err, "ERROR")) << out.err;
}

TEST_F(GradientTest, ReverseMirrorsTheOffsets) {
	Ref<Gradient> gradient = ramp({ 0.0f, 0.2f, 1.0f }, { RED, GREEN, BLUE });
	gradient->reverse();
	// Reversing moves an offset x to 1 - x, so green goes from 0.2 to 0.8, while red and blue swap
	// ends.
	EXPECT_TRUE(colors_near(gradient->sample(0.8f), GREEN));
	EXPECT_TRUE(colors_near(gradient->sample(0.0f), BLUE));
	EXPECT_TRUE(colors_near(gradient->sample(1.0f), RED));
}

TEST_F(GradientTest, DuplicateCopiesThePoints) {
	Ref<Gradient> gradient = ramp({ 0.0f, 1.0f }, { RED, BLUE });
	gradient->set_interpolation_mode(Gradient::GRADIENT_INTERPOLATE_CONSTANT);
	Ref<Gradient> copy = gradient->duplicate();
	// The original is changed after copying, so the copy keeps red only if it holds points of its
	// own. Its sample at 0.5 is pure red only if the constant mode was copied too; linear mode
	// would mix in blue.
	gradient->set_color(0, GREEN);
	EXPECT_EQ(copy->get_color(0), RED);
	EXPECT_EQ(copy->sample(0.5f), RED);
}

// Derives from GradientTest to inherit the engine setup and the ramp helper.
class GradientTexture1DTest : public GradientTest {};

TEST_F(GradientTexture1DTest, DefaultsAndSize) {
	Ref<GradientTexture1D> texture;
	texture.instantiate();
	EXPECT_EQ(texture->get_width(), 256);
	EXPECT_EQ(texture->get_height(), 1);
	EXPECT_FALSE(texture->is_using_hdr());
	EXPECT_TRUE(texture->get_gradient().is_null());
	EXPECT_TRUE(texture->get_image().is_null());

	const standin::Captured out = test_util::capture([&] {
		// 0 and 16385 lie just outside the accepted widths. A refused width leaves the previous
		// 256 in place, while 16384 is still allowed.
		texture->set_width(0);
		texture->set_width(16385);
	});
	EXPECT_EQ(texture->get_width(), 256);
	EXPECT_TRUE(test_util::contains(out.err, "ERROR")) << out.err;
	texture->set_width(16384);
	EXPECT_EQ(texture->get_width(), 16384);
}

// Pixel i samples the gradient at i / (width - 1): both ends are the end colours.
TEST_F(GradientTexture1DTest, ImageSamplesAcrossTheWidth) {
	Ref<GradientTexture1D> texture;
	texture.instantiate();
	texture->set_gradient(ramp({ 0.0f, 1.0f }, { Color(0, 0, 0, 1), Color(1, 0.5f, 0, 0) }));
	texture->set_width(64);
	// The image is requested through a base class reference, so the call has to reach the gradient
	// texture's own implementation.
	Ref<Texture2D> as_texture = texture;
	Ref<Image> image = as_texture->get_image();
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_width(), 64);
	EXPECT_EQ(image->get_height(), 1);
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGBA8);
	for (int x : { 0, 1, 20, 40, 62, 63 }) {
		const float t = float(x) / 63.0f;
		// The tolerance is one 8-bit step, because storing a channel as a byte can lose almost
		// 1/255.
		EXPECT_TRUE(colors_near(image->get_pixel(x, 0), Color(t, 0.5f * t, 0, 1.0f - t), 1.0f / 255.0f + 1e-6f)) << x;
	}
	// 8-bit channels truncate: 0.5 stores 127.
	EXPECT_EQ(image->get_pixel(63, 0), Color(1, 127.0f / 255.0f, 0, 0));

	texture->set_use_hdr(true);
	Ref<Image> hdr = texture->get_image();
	EXPECT_EQ(hdr->get_format(), Image::FORMAT_RGBAF);
	// Float channels are not cut to bytes, so the default tight tolerance applies. Pixel 21 has t
	// = 21 / 63, one third, which gives half of that in green and two thirds in alpha.
	EXPECT_TRUE(colors_near(hdr->get_pixel(21, 0), Color(21.0f / 63.0f, 10.5f / 63.0f, 0, 42.0f / 63.0f)));
}

// The image is made from the gradient as it is now, not as it was when the texture got it.
TEST_F(GradientTexture1DTest, ImageFollowsGradientChanges) {
	Ref<Gradient> gradient;
	gradient.instantiate();
	Ref<GradientTexture1D> texture;
	texture.instantiate();
	texture->set_width(8);
	texture->set_gradient(gradient);
	gradient->set_colors({ RED, RED });
	EXPECT_EQ(texture->get_image()->get_pixel(3, 0), RED);

	// With one pixel, i / (width - 1) would be 0 / 0. The pixel takes the colour at offset 0
	// instead, here green.
	texture->set_width(1);
	gradient->set_colors({ GREEN, BLUE });
	Ref<Image> single = texture->get_image();
	ASSERT_EQ(single->get_width(), 1);
	EXPECT_EQ(single->get_pixel(0, 0), GREEN);
}

} // namespace
