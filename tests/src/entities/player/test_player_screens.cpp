/*
 * Exercises the player's help page, photo album and map, and how opening and closing them changes
 * the mouse mode. Most tests call the toggle methods and input handlers directly and compare
 * labels, markers and visibility; the last one sends clicks through the engine, so it also depends
 * on where the controls lie on screen. Album tests put real image files in the user folder, which
 * the album lists when it is opened. Map tests rely on one chart scale, two pixels per metre with
 * the world's origin at (220, 220), both for drawing the player and for turning a click into a
 * destination.
 */
#include "entities/player_fixture.h"

#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/texture_rect.hpp>

#include <filesystem>

using namespace godot;

class PlayerScreensTest : public PlayerInWorldTest {
protected:
	// Writes a small but valid PNG, so the album can really load it. The folder is created first,
	// which does nothing if it already exists. A failed ASSERT here ends only this helper, not the
	// calling test.
	void save_photo(const std::string &p_name) {
		Ref<Image> image = Image::create_empty(32, 18, false, Image::FORMAT_RGB8);
		image->fill(Color(0.3f, 0.6f, 0.9f));
		std::filesystem::create_directories(temp_dir() + "/user/screenshots");
		ASSERT_EQ(image->save_png(String("user://screenshots/") + p_name.c_str()), OK);
	}
	// Counts visible thumbnails rather than list entries, since the album hides the slots that a
	// page does not fill.
	int shown_thumbs() const {
		int shown = 0;
		for (TextureRect *thumb : player->album_thumbs) {
			shown += thumb->is_visible() ? 1 : 0;
		}
		return shown;
	}
	// The position is in the receiving control's own coordinates, because the tests hand this
	// event straight to a handler.
	Ref<InputEventMouseButton> left_press(const Vector2 &p_at) {
		Ref<InputEventMouseButton> press;
		press.instantiate();
		press->set_button_index(MOUSE_BUTTON_LEFT);
		press->set_pressed(true);
		press->set_position(p_at);
		return press;
	}
};

TEST_F(PlayerScreensTest, HelpTellsTheDayAndFreesTheMouse) {
	add_player(Vector3(0, 0, -28));
	hold_still(player);
	// Set before the page is opened, as the text compared below must carry this day.
	sky->day_count = 12;
	player->toggle_help();
	EXPECT_TRUE(player->is_help_open);
	EXPECT_TRUE(player->help_layer->is_visible());
	EXPECT_EQ(player->help_info->get_text(), String::utf8("第 12 天 · ") + sky->get_phase_name() + String::utf8(" · 冰钓 / 烤棉花糖 / 信箱 / 流星许愿都在这页"));
	EXPECT_EQ(Input::get_singleton()->get_mouse_mode(), Input::MOUSE_MODE_VISIBLE);
	ASSERT_NE(player->help_layer->find_child("HelpColC", true, false), nullptr);
	EXPECT_EQ(player->help_layer->find_child("HelpColL", true, false)->get_child_count(), 8);
	// Closing over an open album keeps the pointer free.
	player->is_album_open = true;
	player->close_help();
	EXPECT_FALSE(player->help_layer->is_visible());
	EXPECT_EQ(Input::get_singleton()->get_mouse_mode(), Input::MOUSE_MODE_VISIBLE);
	player->is_album_open = false;
	// Opens and closes once more, now with no album open, so this time closing captures the mouse
	// again.
	player->toggle_help();
	player->toggle_help();
	EXPECT_EQ(Input::get_singleton()->get_mouse_mode(), Input::MOUSE_MODE_CAPTURED);
}

TEST_F(PlayerScreensTest, AlbumPagesNewestFirstAndSkipsBadFiles) {
	add_player(Vector3(0, 0, -28));
	hold_still(player);
	// No photo taken yet, so no screenshot folder: an empty album, and no error for the missing folder.
	standin::begin_capture();
	player->toggle_album();
	const standin::Captured opened = standin::end_capture();
	EXPECT_EQ(opened.err, "");
	EXPECT_TRUE(player->album_empty_label->is_visible());
	EXPECT_EQ(player->album_page_label->get_text(), String::utf8("第 1 / 1 页"));
	EXPECT_EQ(shown_thumbs(), 0);
	player->close_album();

	// The day is padded to two digits so that name order is also date order; without the zero, 2
	// would sort after 12.
	for (int i = 1; i <= 12; i++) {
		save_photo("tovry_2025-01-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "_10-00-00.png");
	}
	// The upper-case extension must be accepted too. In descending name order A comes after every
	// name starting with t, so this photo ends up last.
	save_photo("A.PNG");
	write_file(temp_dir() + "/user/screenshots/notes.txt", "not a photo");
	player->toggle_album();
	ASSERT_EQ(player->album_photos.size(), 13u);
	EXPECT_EQ(player->album_photos[0], "user://screenshots/tovry_2025-01-12_10-00-00.png");
	EXPECT_EQ(player->album_photos[11], "user://screenshots/tovry_2025-01-01_10-00-00.png");
	EXPECT_EQ(player->album_photos[12], "user://screenshots/A.PNG");
	EXPECT_FALSE(player->album_empty_label->is_visible());
	// Thirteen photos at six to a page make pages of 6, 6 and 1; the text file is not counted.
	EXPECT_EQ(shown_thumbs(), 6);
	player->album_next_page();
	player->album_next_page();
	EXPECT_EQ(player->album_page_label->get_text(), String::utf8("第 3 / 3 页"));
	EXPECT_EQ(shown_thumbs(), 1);
	// Going on from the last page must stay there rather than wrap or show an empty page.
	player->album_next_page();
	EXPECT_EQ(player->album_page_label->get_text(), String::utf8("第 3 / 3 页"));

	// A damaged photo is left out of its page, which still counts it.
	write_file(temp_dir() + "/user/screenshots/tovry_2025-01-12_10-00-00.png", "\x89PNG\r\n\x1a\n broken");
	// Two steps back from page 3 reach page 1, whose first photo is now unreadable. Five of its
	// six thumbnails remain, and the page total stays at 3.
	player->album_prev_page();
	player->album_prev_page();
	EXPECT_EQ(player->album_page_label->get_text(), String::utf8("第 1 / 3 页"));
	EXPECT_EQ(shown_thumbs(), 5);
}

TEST_F(PlayerScreensTest, MapShowsThePlayerAndAClickTeleports) {
	add_player(Vector3(0, 0, 0));
	hold_still(player);
	player->toggle_map();
	ASSERT_TRUE(player->get_is_map_open());
	EXPECT_EQ(player->map_player_marker->get_position(), Vector2(220, 220));
	EXPECT_EQ(player->map_info_label->get_text(), String::utf8("🧭 当前位置: X=0.0, Z=0.0  ·  移动瞄准星轻触瞬息漫游"));
	EXPECT_EQ(Input::get_singleton()->get_mouse_mode(), Input::MOUSE_MODE_HIDDEN);

	Ref<InputEventMouseMotion> motion;
	motion.instantiate();
	// Worked through: X = (330 - 220) / 2 = 55 and Z = (110 - 220) / 2 = -55, so up on the chart
	// is negative Z.
	motion->set_position(Vector2(330, 110));
	player->_on_map_gui_input(motion);
	EXPECT_TRUE(player->map_crosshair->is_visible());
	EXPECT_EQ(player->map_info_label->get_text(), String::utf8("🎯 准星指向: X=55.0, Z=-55.0  ·  轻触瞬息漫游"));
	// This point is X = 55.4 on the chart's scale. The crosshair keeps the exact pointer position
	// while the label still reads 55.0.
	motion->set_position(Vector2(330.8f, 110));
	player->_on_map_gui_input(motion);
	EXPECT_EQ(player->map_crosshair->get_position(), Vector2(330.8f, 110));
	EXPECT_EQ(player->map_info_label->get_text(), String::utf8("🎯 准星指向: X=55.0, Z=-55.0  ·  轻触瞬息漫游"));

	// A velocity other than zero, so that the check below proves the teleport stops the player's
	// motion.
	player->set_velocity(Vector3(3, -2, 1));
	player->_on_map_gui_input(left_press(Vector2(330, 110)));
	const float ground = terrain->height_at(55.0f, -55.0f);
	EXPECT_TRUE(player->get_global_position().is_equal_approx(Vector3(55, ground + 0.7f, -55)));
	EXPECT_EQ(player->get_velocity(), Vector3());
	EXPECT_FALSE(player->get_is_map_open());
	EXPECT_EQ(Input::get_singleton()->get_mouse_mode(), Input::MOUSE_MODE_CAPTURED);
}

TEST_F(PlayerScreensTest, TeleportLandsSevenTenthsAboveTheGround) {
	add_player(Vector3(0, 0, 0));
	hold_still(player);
	// With a height of 2 under the click, the player arrives at 2.7 m.
	player->teleport_to(Vector3(55, 2.0f + 0.35f, -55));
	// The call passes 2.35, which is the ground plus 0.35, and teleport_to adds another 0.35 to
	// reach 2.7.
	EXPECT_TRUE(player->get_global_position().is_equal_approx(Vector3(55, 2.7f, -55)));
	// A far east position is kept inside the chart's border.
	player->set_global_position(Vector3(150, 0, 0));
	player->toggle_map();
	// Without the limit the marker would be at 220 + 150 * 2 = 520; it stops at 431.2.
	EXPECT_NEAR(player->map_player_marker->get_position().x, 431.2f, 0.01f);
}

TEST_F(PlayerScreensTest, ClickingTheBackdropClosesTheMap) {
	add_player(Vector3(0, 0, 0));
	hold_still(player);
	player->toggle_map();
	player->_on_map_bg_gui_input(left_press(Vector2(5, 5)));
	EXPECT_FALSE(player->get_is_map_open());
}

// Through the engine's own GUI input: the pointer's motion over the chart aims, its click teleports.
TEST_F(PlayerScreensTest, AClickOnTheScreenReachesTheChart) {
	add_player(Vector3(0, 0, 0));
	hold_still(player);
	player->toggle_map();
	step(1);
	const Vector2 corner = player->map_chart->get_global_position();
	// Engine clicks use screen coordinates, so the chart's corner is added to reach the same chart
	// point (330, 110) as in the direct test.
	standin::input_click(corner.x + 330.0f, corner.y + 110.0f);
	step(1);
	const float ground = terrain->height_at(55.0f, -55.0f);
	EXPECT_TRUE(player->get_global_position().is_equal_approx(Vector3(55, ground + 0.7f, -55))) << player->get_global_position().x;
	EXPECT_FALSE(player->get_is_map_open());

	// The dark backdrop outside the sheet closes the map; the sheet itself does not.
	player->toggle_map();
	step(1);
	const Vector2 sheet = player->map_frame->get_global_position();
	// This point lies within the sheet, so the map stays open; the later click, ten pixels left of
	// the sheet's edge, lands on the backdrop.
	standin::input_click(sheet.x + 20.0f, sheet.y + 580.0f);
	step(1);
	EXPECT_TRUE(player->get_is_map_open());
	standin::input_click(sheet.x - 10.0f, sheet.y + 100.0f);
	step(1);
	EXPECT_FALSE(player->get_is_map_open());
}
