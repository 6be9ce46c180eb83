/*
 * Exercises the player's photo mode: the filter and overlays, the depth blur lent to the camera,
 * and the screenshots written to disk. Some tests press keys and step the world, others call the
 * player's methods directly and then read its members. The fixture fixes the clock and time zone
 * so that file names can be compared exactly, and gives both back after the test. Screenshots are
 * checked by listing their folder and decoding the files, so both a wrong name and an unreadable
 * picture fail.
 */
#include "entities/player_fixture.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/camera_attributes_practical.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/directional_light3d.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <png.h>

#include <algorithm>
#include <filesystem>
#include <set>

using namespace godot;

namespace {

// 7 March 2025, 18:05:09 in a zone one hour east of UTC.
const double PHOTO_UTC = 1741367109.0;
// Added to 17:05:09 UTC, these 60 minutes give the 18-05-09 in the expected names, so a name built
// from UTC would not match.
const int PHOTO_ZONE_MINUTES = 60;

// Decoded with libpng's own reader, not the engine's image loader.
struct DecodedPng {
	bool ok = false;
	uint32_t width = 0;
	uint32_t height = 0;
	std::vector<uint8_t> rgba;
};

// Reads the header first, then the pixels as RGBA. Failure at either stage returns ok as false
// with width and height still 0, so callers must test ok before using the size or pixels.
DecodedPng decode_png(const std::string &p_path) {
	DecodedPng decoded;
	png_image image{};
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, p_path.c_str())) {
		return decoded;
	}
	// The format has to be set before PNG_IMAGE_SIZE, which works out the buffer size from it:
	// four bytes per pixel here.
	image.format = PNG_FORMAT_RGBA;
	decoded.rgba.resize(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) {
		png_image_free(&image);
		return decoded;
	}
	decoded.ok = true;
	decoded.width = image.width;
	decoded.height = image.height;
	return decoded;
}

// With the error_code form a folder that does not exist gives an empty list instead of an
// exception. Sorting is needed because directory order is unspecified and the tests compare whole
// lists.
std::vector<std::string> files_in(const std::string &p_dir) {
	std::vector<std::string> names;
	std::error_code ec;
	for (const auto &entry : std::filesystem::directory_iterator(p_dir, ec)) {
		names.push_back(entry.path().filename().string());
	}
	std::sort(names.begin(), names.end());
	return names;
}

} // namespace

class PlayerPhotoTest : public PlayerInWorldTest {
protected:
	void SetUp() override {
		PlayerInWorldTest::SetUp();
		standin::set_system_clock(PHOTO_UTC);
		standin::set_time_zone(PHOTO_ZONE_MINUTES);
	}
	void TearDown() override {
		// Restored here rather than at the end of a test, because TearDown also runs after a
		// failed ASSERT has cut the test short.
		standin::set_viewport_images_available(true);
		standin::release_system_clock();
		standin::release_time_zone();
		PlayerInWorldTest::TearDown();
	}
	std::string screenshot_dir() { return temp_dir() + "/user/screenshots"; }
};

TEST_F(PlayerPhotoTest, FilterKeysAndLeavingResetTheFilter) {
	add_floor(0, -28, 0);
	add_player(Vector3(0, 0, -28));
	step(2);
	ASSERT_NE(player->photo_filter_rect, nullptr);
	press(KEY_P);
	step(1);
	press(KEY_P, false);
	ASSERT_TRUE(player->get_photo_mode());
	EXPECT_TRUE(player->photo_grid->is_visible());
	EXPECT_TRUE(player->photo_vignette->is_visible());
	EXPECT_EQ(player->photo_grid->get_child_count(), 4);
	EXPECT_FALSE(player->model->is_visible());
	// Filter 3 is chosen while filter 2 is active, so the keys switch directly between filters
	// without passing through 0.
	press(KEY_2);
	step(1);
	press(KEY_2, false);
	press(KEY_3);
	step(1);
	press(KEY_3, false);
	EXPECT_EQ(player->get_photo_filter(), 3);
	EXPECT_TRUE(player->photo_filter_rect->is_visible());
	if (player->photo_filter_material.is_valid()) {
		EXPECT_EQ(int(player->photo_filter_material->get_shader_parameter("mode")), 3);
	}
	press(KEY_P);
	step(1);
	press(KEY_P, false);
	// This step lets the release be seen, so the next press of P counts as a new one and enters
	// photo mode again.
	step(1);
	EXPECT_FALSE(player->get_photo_mode());
	EXPECT_TRUE(player->model->is_visible());
	press(KEY_P);
	step(1);
	EXPECT_EQ(player->get_photo_filter(), 0);
	EXPECT_FALSE(player->photo_filter_rect->is_visible());
}

TEST_F(PlayerPhotoTest, CameraBorrowsTheBlurAndGetsItsOwnBack) {
	add_player(Vector3(0, 0, -28));
	hold_still(player);
	Ref<CameraAttributesPractical> own;
	own.instantiate();
	player->camera->set_attributes(own);
	player->set_photo_mode(true);
	Ref<CameraAttributesPractical> lent = player->camera->get_attributes();
	ASSERT_TRUE(lent.is_valid());
	EXPECT_TRUE(lent->is_dof_blur_far_enabled());
	EXPECT_FLOAT_EQ(lent->get_dof_blur_far_distance(), 16.0f);
	EXPECT_FLOAT_EQ(lent->get_dof_blur_far_transition(), 9.0f);
	EXPECT_FLOAT_EQ(lent->get_dof_blur_amount(), 0.06f);
	player->set_photo_mode(false);
	// Compares references, so the very object set before photo mode must come back, not a copy
	// with equal values.
	EXPECT_EQ(player->camera->get_attributes(), own);
	EXPECT_TRUE(player->saved_camera_attributes.is_null());
}

TEST_F(PlayerPhotoTest, MissingShadersLeaveClearRectangles) {
	// Must come before add_player, since the materials are already checked right after the player
	// is added.
	use_res_dir(temp_dir());
	add_player(Vector3(0, 0, -28));
	hold_still(player);
	EXPECT_TRUE(player->photo_filter_material.is_null());
	EXPECT_EQ(player->photo_filter_rect->get_color().a, 0.0f);
	EXPECT_EQ(player->photo_vignette->get_color().a, 0.0f);
	player->set_photo_mode(true);
	player->photo_filter = 2;
	player->apply_photo_filter();
	// The rectangle is shown even without a material. Its zero alpha, checked above, is what keeps
	// it from covering the view.
	EXPECT_TRUE(player->photo_filter_rect->is_visible());
}

TEST_F(PlayerPhotoTest, F12SavesTheRenderedWorldByLocalTime) {
	add_floor(0, -28, 0);
	// Something to photograph: a red block in front of the camera, lit by the sun.
	Ref<BoxMesh> block;
	block.instantiate();
	block->set_size(Vector3(4, 4, 4));
	Ref<StandardMaterial3D> red;
	red.instantiate();
	red->set_albedo(Color(0.9f, 0.1f, 0.1f));
	block->set_material(red);
	MeshInstance3D *shown = memnew(MeshInstance3D);
	shown->set_mesh(block);
	shown->set_position(Vector3(0, 1, -36));
	scene_root()->add_child(shown);
	DirectionalLight3D *sun = memnew(DirectionalLight3D);
	sun->set_rotation(Vector3(-0.8f, 0.3f, 0.0f));
	scene_root()->add_child(sun);
	add_player(Vector3(0, 0, -28));
	step(5);
	player->set_photo_mode(true);
	press(KEY_F12);
	step(1);
	press(KEY_F12, false);
	step(1);
	EXPECT_EQ(files_in(screenshot_dir()), std::vector<std::string>{ "tovry_2025-03-07_18-05-09.png" });

	const DecodedPng png = decode_png(screenshot_dir() + "/tovry_2025-03-07_18-05-09.png");
	ASSERT_TRUE(png.ok);
	EXPECT_GT(png.width, 0u);
	EXPECT_GT(png.height, 0u);
	// A picture of the world: the red block stands out of the background, not a blank image.
	size_t red_pixels = 0;
	// A pixel counts as red when red exceeds twice green plus 20 and twice blue plus 20. For
	// example 200, 40, 40 passes because 200 > 100, while a grey of any brightness cannot.
	for (size_t i = 0; i + 3 < png.rgba.size(); i += 4) {
		red_pixels += png.rgba[i] > 2 * png.rgba[i + 1] + 20 && png.rgba[i] > 2 * png.rgba[i + 2] + 20;
	}
	// Red must fill more than a hundredth of the picture but not all of it. For 100 by 50 pixels
	// that means more than 50 and fewer than 5000.
	EXPECT_GT(red_pixels, size_t(png.width) * png.height / 100);
	EXPECT_LT(red_pixels, size_t(png.width) * png.height);
}

TEST_F(PlayerPhotoTest, PhotosInOneSecondAllKeepTheirFiles) {
	add_player(Vector3(0, 0, -28));
	hold_still(player);
	player->set_photo_mode(true);
	// The clock stands still, so the three saves want the same name; the second and third must
	// take the suffixes _2 and _3 instead of overwriting the first.
	for (int i = 0; i < 3; i++) {
		player->save_screenshot();
	}
	// Listed in sorted order to match files_in: the dot of the plain name sorts before the
	// underscore of the numbered ones.
	const std::vector<std::string> expected = { "tovry_2025-03-07_18-05-09.png", "tovry_2025-03-07_18-05-09_2.png", "tovry_2025-03-07_18-05-09_3.png" };
	EXPECT_EQ(files_in(screenshot_dir()), expected);
	for (const std::string &name : expected) {
		EXPECT_TRUE(decode_png(screenshot_dir() + "/" + name).ok) << name;
	}
}

TEST_F(PlayerPhotoTest, NoPictureNoFile) {
	add_player(Vector3(0, 0, -28));
	hold_still(player);
	standin::set_viewport_images_available(false);
	player->save_screenshot();
	// Holds whether the folder is empty or was never created, as files_in gives an empty list for
	// both.
	EXPECT_TRUE(files_in(screenshot_dir()).empty());
}
