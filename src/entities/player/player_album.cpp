/*
 * Builds and drives the photo album, a hidden canvas layer holding a paper panel, a grid of
 * thumbnails and a row of paging buttons. toggle_album creates the layer on first use, goes back
 * to the first page and fills the grid before showing it; later openings reuse the same nodes. The
 * paging methods just shift album_page and leave it to refresh_album_page to reread the folder and
 * bring the number back into range. Opening frees the mouse for clicking, and closing captures it
 * again unless the map is open or the player is asleep.
 */
#include "entities/player/player.h"

#include "kit/font.h"
#include "photo_files.h"

#include <godot_cpp/classes/box_container.hpp>
#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/grid_container.hpp>
#include <godot_cpp/classes/h_box_container.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/style_box_texture.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_cpp/classes/v_box_container.hpp>

#include <algorithm>

namespace godot {

namespace {

const Color PLAYER_ALBUM_CREAM(0.97f, 0.93f, 0.84f, 1.0f);
const int PHOTOS_PER_PAGE = 6;
const char *const SCREENSHOT_FOLDER = "user://screenshots";

Label *make_album_label(const Ref<Font> &p_font, const String &p_text, int p_size) {
	Label *label = memnew(Label);
	label->set_text(p_text);
	label->add_theme_font_size_override("font_size", p_size);
	label->add_theme_color_override("font_color", PLAYER_ALBUM_CREAM);
	if (p_font.is_valid()) {
		label->add_theme_font_override("font", p_font);
	}
	return label;
}

} // namespace

// toggle_album calls this only while album_layer is null; a second run would add another layer and
// leave the first one in the tree.
void Player::build_album() {
	const Ref<Font> font = load_game_font();
	album_layer = memnew(CanvasLayer);
	album_layer->set_name("PhotoAlbumLayer");
	album_layer->set_layer(10);
	add_child(album_layer);
	album_layer->set_visible(false);

	ColorRect *backdrop = memnew(ColorRect);
	backdrop->set_anchors_preset(Control::PRESET_FULL_RECT);
	backdrop->set_color(Color(0.0f, 0.0f, 0.0f, 0.55f));
	backdrop->set_mouse_filter(Control::MOUSE_FILTER_STOP);
	album_layer->add_child(backdrop);

	PanelContainer *panel = memnew(PanelContainer);
	panel->set_name("AlbumPanel");
	panel->set_anchors_preset(Control::PRESET_CENTER);
	// The centre preset puts all four anchors at the middle of the screen, so these offsets are
	// half sizes and give a panel of 780 by 510.
	panel->set_offset(SIDE_LEFT, -390.0f);
	panel->set_offset(SIDE_TOP, -255.0f);
	panel->set_offset(SIDE_RIGHT, 390.0f);
	panel->set_offset(SIDE_BOTTOM, 255.0f);
	panel->add_theme_stylebox_override("panel", make_paper_stylebox(0.97f));
	album_layer->add_child(panel);

	VBoxContainer *column = memnew(VBoxContainer);
	column->add_theme_constant_override("separation", 10);
	panel->add_child(column);

	Label *title = make_album_label(font, String::utf8("湖 畔 相 册"), 30);
	title->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	title->add_theme_color_override("font_outline_color", Color(0.28f, 0.2f, 0.12f, 1.0f));
	title->add_theme_constant_override("outline_size", 2);
	column->add_child(title);

	album_grid = memnew(GridContainer);
	album_grid->set_name("AlbumGrid");
	album_grid->set_columns(3);
	album_grid->add_theme_constant_override("h_separation", 10);
	album_grid->add_theme_constant_override("v_separation", 10);
	column->add_child(album_grid);
	album_thumbs.clear();
	// The slots are made once and refilled for whichever page is shown, so entry k of album_thumbs
	// stays the k-th cell of the grid.
	for (int k = 0; k < PHOTOS_PER_PAGE; k++) {
		TextureRect *thumb = memnew(TextureRect);
		thumb->set_name("Thumb" + String::num_int64(k));
		thumb->set_custom_minimum_size(Vector2(225.0f, 135.0f));
		// Without this the photo's own pixel size would become the cell's minimum size and stretch
		// the panel. The covered mode then fills the 5:3 cell and crops what hangs over.
		thumb->set_expand_mode(TextureRect::EXPAND_IGNORE_SIZE);
		thumb->set_stretch_mode(TextureRect::STRETCH_KEEP_ASPECT_COVERED);
		thumb->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
		thumb->set_visible(false);
		album_grid->add_child(thumb);
		album_thumbs.push_back(thumb);
	}

	album_empty_label = make_album_label(font, String::utf8("还没有照片 · 按 P 拍照，再按 F12 保存"), 20);
	album_empty_label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
	column->add_child(album_empty_label);

	HBoxContainer *buttons = memnew(HBoxContainer);
	buttons->set_alignment(BoxContainer::ALIGNMENT_CENTER);
	buttons->add_theme_constant_override("separation", 14);
	column->add_child(buttons);
	// The buttons find their targets by method name, so renaming one of these methods means
	// changing its string here and its binding as well.
	make_album_button(font, buttons, "AlbumPrev", String::utf8("‹ 上一页"))->connect("pressed", Callable(this, "album_prev_page"));
	album_page_label = make_album_label(font, String::utf8("第 1 / 1 页"), 16);
	buttons->add_child(album_page_label);
	make_album_button(font, buttons, "AlbumNext", String::utf8("下一页 ›"))->connect("pressed", Callable(this, "album_next_page"));
	make_album_button(font, buttons, "AlbumClose", String::utf8("关闭 (O)"))->connect("pressed", Callable(this, "close_album"));
}

void Player::refresh_album_page() {
	if (!album_grid || !album_page_label) {
		return;
	}
	std::vector<String> photos = photo_paths_in(SCREENSHOT_FOLDER);
	// Descending by code point: with the stamped names, newest first.
	std::sort(photos.begin(), photos.end(), [](const String &p_a, const String &p_b) { return p_b < p_a; });
	album_photos = photos;

	const int count = int(album_photos.size());
	// Rounds up: 7 photos give (7 + 5) / 6 = 2 pages. An empty folder still counts as one page,
	// which keeps the clamp below valid and the label at 1 / 1.
	const int pages = std::max(1, (count + PHOTOS_PER_PAGE - 1) / PHOTOS_PER_PAGE);
	// album_next_page steps forward without a limit. On the last of 2 pages it asks for index 2,
	// and this turns it back into 1.
	album_page = std::min(std::max(album_page, 0), pages - 1);
	for (int k = 0; k < int(album_thumbs.size()); k++) {
		TextureRect *thumb = album_thumbs[k];
		const int index = album_page * PHOTOS_PER_PAGE + k;
		// Stays null for slots past the last photo. An image that comes back invalid hides its
		// slot in the same way, but still counts towards the pages.
		Ref<Image> image;
		if (index < count) {
			image = load_photo(album_photos[index]);
		}
		if (image.is_valid()) {
			thumb->set_texture(ImageTexture::create_from_image(image));
			thumb->set_visible(true);
		} else {
			thumb->set_texture(Ref<Texture2D>());
			thumb->set_visible(false);
		}
	}
	album_page_label->set_text(String::utf8("第 ") + String::num_int64(album_page + 1) + " / " + String::num_int64(pages) + String::utf8(" 页"));
	if (album_empty_label) {
		album_empty_label->set_visible(count == 0);
	}
}

void Player::toggle_album() {
	if (is_album_open) {
		close_album();
		return;
	}
	if (!album_layer) {
		build_album();
	}
	is_album_open = true;
	album_page = 0;
	refresh_album_page();
	album_layer->set_visible(true);
	mouse_captured = false;
	// Motion gathered before the album opened is dropped, so it can't turn the camera later.
	mouse_delta = Vector2();
	Input::get_singleton()->set_mouse_mode(Input::MOUSE_MODE_VISIBLE);
}

void Player::close_album() {
	is_album_open = false;
	if (album_layer) {
		album_layer->set_visible(false);
	}
	if (!is_map_open && !is_sleeping) {
		_capture_mouse();
	}
}

void Player::album_prev_page() {
	if (!is_album_open) {
		return;
	}
	album_page = std::max(album_page - 1, 0);
	refresh_album_page();
}

void Player::album_next_page() {
	if (!is_album_open) {
		return;
	}
	album_page++;
	refresh_album_page();
}

} // namespace godot
