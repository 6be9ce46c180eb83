/*
 * Holds the photo mode: its overlays, its camera blur, the colour filters and the saving of
 * pictures. The two build functions prepare everything hidden or unattached, and set_photo_mode
 * then shows it, swaps the camera's attributes and puts the old ones back on leaving. The filter
 * number in photo_filter drives the shader, the overlay's visibility and the name shown to the
 * player. Saving reads the viewport's picture, writes it under a free name and then tells two
 * sibling nodes about it. Most members are tested before use, so a missing overlay or shader costs
 * only its own effect.
 */
#include "entities/player/player.h"

#include "kit/lookup.h"

#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/dir_access.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/time.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>

#include <functional>

namespace godot {

namespace {

// Indexed by photo_filter, the same number the shader receives as "mode", so the order here must
// match the shader's. The text is UTF-8 and has to go through String::utf8.
const char *const FILTER_NAMES[4] = { "原色", "暖调", "冷调", "黑白" };

// Enough for any burst of F12 presses within one second; past it the photo fails as a full disk would.
const int MAX_SAME_SECOND_PHOTOS = 99;

Ref<Shader> player_photo_load_shader(const String &p_path) {
	ResourceLoader *loader = ResourceLoader::get_singleton();
	// Asking first makes a missing shader a quiet null, which make_shader_material passes on and
	// make_photo_rect answers with a transparent rectangle.
	if (!loader || !loader->exists(p_path)) {
		return Ref<Shader>();
	}
	return loader->load(p_path);
}

// A full-screen rectangle that takes no clicks. Without its shader it shows nothing: a plain ColorRect
// would paint the whole picture white.
ColorRect *make_photo_rect(const char *p_name, const Ref<ShaderMaterial> &p_material) {
	ColorRect *rect = memnew(ColorRect);
	rect->set_name(p_name);
	rect->set_anchors_preset(Control::PRESET_FULL_RECT);
	rect->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	rect->set_visible(false);
	if (p_material.is_valid()) {
		rect->set_material(p_material);
	} else {
		rect->set_color(Color(0.0f, 0.0f, 0.0f, 0.0f));
	}
	return rect;
}

Ref<ShaderMaterial> make_shader_material(const String &p_path) {
	const Ref<Shader> shader = player_photo_load_shader(p_path);
	if (shader.is_null()) {
		return Ref<ShaderMaterial>();
	}
	Ref<ShaderMaterial> material;
	material.instantiate();
	material->set_shader(shader);
	return material;
}

// The first free name for the stamp; empty when even the last numbered one is taken.
String screenshot_path_for(const String &p_stamp, const std::function<bool(const String &)> &p_taken) {
	const String base = "user://screenshots/tovry_" + p_stamp;
	String path = base + String(".png");
	// The plain name is tried first, then "_2" up to "_99"; if that is taken as well, n is 100 and
	// the search ends.
	for (int n = 2; p_taken(path); n++) {
		if (n > MAX_SAME_SECOND_PHOTOS) {
			return String();
		}
		path = base + String("_") + String::num_int64(n) + ".png";
	}
	return path;
}

} // namespace

void Player::build_photo_overlays() {
	if (!photo_layer) {
		return;
	}
	photo_filter_material = make_shader_material("res://assets/photo_filter.gdshader");
	if (photo_filter_material.is_valid()) {
		photo_filter_material->set_shader_parameter("mode", 0);
	}
	// Siblings draw in the order they are added, so the filter lies lowest, the vignette over it
	// and the grid on top.
	photo_filter_rect = make_photo_rect("PhotoFilter", photo_filter_material);
	photo_layer->add_child(photo_filter_rect);
	photo_vignette = make_photo_rect("PhotoVignette", make_shader_material("res://assets/photo_vignette.gdshader"));
	photo_layer->add_child(photo_vignette);

	// One parent for the four lines, so that the whole grid is shown or hidden with a single call.
	photo_grid = memnew(Control);
	photo_grid->set_name("PhotoGrid");
	photo_grid->set_anchors_preset(Control::PRESET_FULL_RECT);
	photo_grid->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	photo_grid->set_visible(false);
	photo_layer->add_child(photo_grid);
	add_photo_grid_line(true, 1.0f / 3.0f);
	add_photo_grid_line(true, 2.0f / 3.0f);
	add_photo_grid_line(false, 1.0f / 3.0f);
	add_photo_grid_line(false, 2.0f / 3.0f);
}

void Player::add_photo_grid_line(bool p_vertical, float p_fraction) {
	if (!photo_grid) {
		return;
	}
	ColorRect *line = memnew(ColorRect);
	line->set_color(Color(1.0f, 1.0f, 1.0f, 0.22f));
	line->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	if (p_vertical) {
		// Equal anchors give the line no width of its own; the offsets of half a pixel to each
		// side make it one pixel wide, and it keeps its fraction of the screen at any window size.
		line->set_anchor(SIDE_LEFT, p_fraction);
		line->set_anchor(SIDE_RIGHT, p_fraction);
		line->set_anchor(SIDE_TOP, 0.0f);
		line->set_anchor(SIDE_BOTTOM, 1.0f);
		line->set_offset(SIDE_LEFT, -0.5f);
		line->set_offset(SIDE_RIGHT, 0.5f);
	} else {
		line->set_anchor(SIDE_TOP, p_fraction);
		line->set_anchor(SIDE_BOTTOM, p_fraction);
		line->set_anchor(SIDE_LEFT, 0.0f);
		line->set_anchor(SIDE_RIGHT, 1.0f);
		line->set_offset(SIDE_TOP, -0.5f);
		line->set_offset(SIDE_BOTTOM, 0.5f);
	}
	photo_grid->add_child(line);
}

void Player::build_photo_camera_attributes() {
	photo_camera_attributes.instantiate();
	photo_camera_attributes->set_dof_blur_far_enabled(true);
	// The far blur begins at 16 units and builds up over the next 9.
	photo_camera_attributes->set_dof_blur_far_distance(16.0f);
	photo_camera_attributes->set_dof_blur_far_transition(9.0f);
	photo_camera_attributes->set_dof_blur_amount(0.06f);
}

// Entering and leaving must alternate: a second entry in a row would store the photo attributes as
// the ones to restore, and leaving without an entry would clear the camera's attributes.
void Player::set_photo_mode(bool p_enabled) {
	photo_mode = p_enabled;
	if (model) {
		model->set_visible(!p_enabled);
	}
	if (p_enabled) {
		set_hud_visible(false);
		if (camera && photo_camera_attributes.is_valid()) {
			saved_camera_attributes = camera->get_attributes();
			camera->set_attributes(photo_camera_attributes);
		}
		if (photo_grid) {
			photo_grid->set_visible(true);
		}
		if (photo_vignette) {
			photo_vignette->set_visible(true);
		}
		if (prompt_label) {
			prompt_label->set_visible(false);
		}
		_hint_visible(false);
		photo_filter = 0;
		if (photo_filter_material.is_valid()) {
			// The shader keeps its last mode, so it is set back along with photo_filter; mode 0
			// needs no overlay, hence the hidden rectangle.
			photo_filter_material->set_shader_parameter("mode", 0);
		}
		if (photo_filter_rect) {
			photo_filter_rect->set_visible(false);
		}
		show_toast(String::utf8("拍照模式 · 鼠标转视角 · 滚轮缩放 · F12 保存 · P 退出"), 5.0f);
		return;
	}
	// Goes by hud_hidden, so a HUD that was switched off before the photo mode stays off after it.
	set_hud_visible(!hud_hidden);
	photo_filter = 0;
	if (photo_filter_rect) {
		photo_filter_rect->set_visible(false);
	}
	if (camera) {
		camera->set_attributes(saved_camera_attributes);
		// Drops the reference, so that the old attributes are not kept alive from here.
		saved_camera_attributes.unref();
	}
	if (photo_grid) {
		photo_grid->set_visible(false);
	}
	if (photo_vignette) {
		photo_vignette->set_visible(false);
	}
	show_toast(String::utf8("已退出拍照模式"), 1.6f);
}

void Player::apply_photo_filter() {
	if (photo_filter_material.is_valid()) {
		photo_filter_material->set_shader_parameter("mode", photo_filter);
	}
	if (photo_filter_rect) {
		photo_filter_rect->set_visible(photo_mode && photo_filter > 0);
	}
	// A number outside the table falls back to the first name instead of reading past the array.
	const int index = photo_filter >= 0 && photo_filter < 4 ? photo_filter : 0;
	show_toast(String::utf8("滤镜 · ") + String::utf8(FILTER_NAMES[index]), 1.6f);
}

// A second photo within the same second gets "_2", the next "_3", so none overwrites another.
void Player::save_screenshot() {
	DirAccess::make_dir_recursive_absolute("user://screenshots");
	// A time such as 12:30:05 becomes 12-30-05, because Windows does not allow colons in file
	// names.
	const String stamp = Time::get_singleton()->get_datetime_string_from_system(false, false).replace(":", "-").replace("T", "_");
	const String path = screenshot_path_for(stamp, [](const String &p_path) { return FileAccess::file_exists(p_path); });

	Ref<Image> image;
	if (Viewport *viewport = get_viewport()) {
		const Ref<ViewportTexture> texture = viewport->get_texture();
		if (texture.is_valid()) {
			image = texture->get_image();
		}
	}
	// The tests run from left to right, so save_png is reached only with a usable name and
	// picture. Every failure, a folder that could not be created included, ends in the same
	// message.
	if (path.is_empty() || image.is_null() || image->is_empty() || image->save_png(path) != OK) {
		show_toast(String::utf8("截图保存失败"), 2.0f);
		return;
	}
	// Called by name and only if present, so the scene also works without these nodes. Both calls
	// come after the file is written, so a refresh can already find the new picture.
	if (Node *director = find_sibling<Node>(this, "GameDirector")) {
		if (director->has_method("on_photo_taken")) {
			director->call("on_photo_taken");
		}
	}
	if (Node *frame = find_sibling<Node>(this, "PhotoFrame")) {
		if (frame->has_method("refresh")) {
			frame->call("refresh");
		}
	}
	show_toast(String::utf8("截图已保存 · user://screenshots"), 3.0f);
}

} // namespace godot
