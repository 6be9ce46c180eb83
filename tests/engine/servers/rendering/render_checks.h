/*
 * A test can add its objects to the tree from flat_world, take an image of it, sample that with
 * pixel_color and judge the sample with color_near. Colours are compared as floats from 0 to 1,
 * though the image holds bytes. These helpers keep no state of their own between calls.
 */
#pragma once

// Shared by the renderer's image tests: reading pixels back and a plain world to draw in.

#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/world_environment.hpp>
#include <gtest/gtest.h>

#include "test_util.h"

#include <cmath>

namespace standin {

// Needs four bytes per pixel and coordinates inside the image, as neither is checked; alpha is
// dropped. At width 64, pixel (5, 2) starts at byte (2 * 64 + 5) * 4 = 532.
inline godot::Color pixel_color(const godot::Ref<godot::Image> &p_image, int p_x, int p_y) {
	// Held in a local so that the pointer taken from it stays valid for the reads.
	const godot::PackedByteArray data = p_image->get_data();
	const uint8_t *p = data.ptr() + (size_t(p_y) * p_image->get_width() + p_x) * 4;
	return godot::Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f);
}

// The default tolerance lets each channel be one byte step off but not two: 1/255 passes, 2/255
// fails. A NaN channel fails too.
inline ::testing::AssertionResult color_near(const godot::Color &p_actual, const godot::Color &p_expected, float p_tolerance = 1.5f / 255.0f) {
	if (std::fabs(p_actual.r - p_expected.r) <= p_tolerance && std::fabs(p_actual.g - p_expected.g) <= p_tolerance && std::fabs(p_actual.b - p_expected.b) <= p_tolerance) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got " << p_actual.r << "," << p_actual.g << "," << p_actual.b << " want " << p_expected.r << "," << p_expected.g << "," << p_expected.b;
}

// A tree of p_size × p_size pixels with a background colour and a flat ambient light.
inline std::unique_ptr<TestTree> flat_world(int p_size, const godot::Color &p_background, const godot::Color &p_ambient) {
	initialize_engine();
	std::unique_ptr<TestTree> tree = std::make_unique<TestTree>();
	tree->root()->set_size(godot::Vector2i(p_size, p_size));
	godot::Ref<godot::Environment> environment;
	environment.instantiate();
	environment->set_background(godot::Environment::BG_COLOR);
	environment->set_bg_color(p_background);
	// Takes ambient light from its own colour, so the background colour does not tint lit
	// surfaces.
	environment->set_ambient_source(godot::Environment::AMBIENT_SOURCE_COLOR);
	environment->set_ambient_light_color(p_ambient);
	godot::WorldEnvironment *world = memnew(godot::WorldEnvironment);
	world->set_environment(environment);
	tree->add(world);
	return tree;
}

} // namespace standin
