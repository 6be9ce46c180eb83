/*
 * Builds a theme in code and hands out one shared instance of it. The first call to
 * default_theme() runs fill(), which registers style boxes, colours, constants and icons under an
 * item name and a control type; flat() and icon() make the pieces. Controls find entries by those
 * two strings, so a changed spelling means a failed lookup.
 */
#include "scene/resources/default_theme.hpp"

#include <godot_cpp/classes/font_file.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/style_box_empty.hpp>
#include <godot_cpp/classes/style_box_flat.hpp>
#include <godot_cpp/classes/theme.hpp>

namespace standin {

using namespace godot;

namespace {

// The box colours are translucent, so what lies behind a control shows through. The disabled one
// is the normal grey at half its opacity, 0.3 against 0.6.
const Color style_normal_color(0.1, 0.1, 0.1, 0.6);
const Color style_hover_color(0.225, 0.225, 0.225, 0.6);
const Color style_pressed_color(0, 0, 0, 0.6);
const Color style_disabled_color(0.1, 0.1, 0.1, 0.3);
const Color style_focus_color(1, 1, 1, 0.75);
const Color style_progress_color(1, 1, 1, 0.65);
const Color font_color(0.875, 0.875, 0.875, 1);
const Color font_hover_color(0.95, 0.95, 0.95, 1);
const Color font_pressed_color(1, 1, 1, 1);
// The normal font colour at half opacity, so disabled text fades without changing hue.
const Color font_disabled_color(0.875, 0.875, 0.875, 0.5);

// Margins come in the order left, top, right, bottom, then one radius for all four corners. Each
// call makes a new box, so a caller may go on changing the result, as the focus box does, without
// touching other entries.
Ref<StyleBoxFlat> flat(const Color &p_color, float p_left, float p_top, float p_right, float p_bottom, int p_radius = 3) {
	Ref<StyleBoxFlat> style;
	style.instantiate();
	style->set_bg_color(p_color);
	style->set_content_margin(SIDE_LEFT, p_left);
	style->set_content_margin(SIDE_TOP, p_top);
	style->set_content_margin(SIDE_RIGHT, p_right);
	style->set_content_margin(SIDE_BOTTOM, p_bottom);
	style->set_corner_radius_all(p_radius);
	return style;
}

// A square of opaque white without mipmaps. White takes on whatever colour it is multiplied with,
// so tinting works directly.
Ref<ImageTexture> icon(int p_size) {
	Ref<Image> image = Image::create_empty(p_size, p_size, false, Image::FORMAT_RGBA8);
	image->fill(Color(1, 1, 1, 1));
	return ImageTexture::create_from_image(image);
}

// Works on a theme the caller has already created, and sets the font and its size as defaults for
// types without their own entry.
void fill(Theme &r_theme) {
	Ref<FontFile> font;
	font.instantiate();
	r_theme.set_default_font(font);
	r_theme.set_default_font_size(16);

	// An empty box draws nothing, so labels have no background.
	Ref<StyleBoxEmpty> empty;
	empty.instantiate();
	r_theme.set_stylebox("normal", "Label", empty);
	r_theme.set_color("font_color", "Label", Color(1, 1, 1, 1));
	// With alpha 0 the shadow is invisible, and the shadow offsets below start to matter only once
	// a control overrides this colour.
	r_theme.set_color("font_shadow_color", "Label", Color(0, 0, 0, 0));
	r_theme.set_color("font_outline_color", "Label", Color(1, 1, 1, 1));
	r_theme.set_constant("shadow_offset_x", "Label", 1);
	r_theme.set_constant("shadow_offset_y", "Label", 1);
	r_theme.set_constant("outline_size", "Label", 0);
	r_theme.set_constant("shadow_outline_size", "Label", 1);
	r_theme.set_constant("line_spacing", "Label", 3);

	// All button states use the same margins of 4, so the text does not shift and the button does
	// not resize when its state changes.
	r_theme.set_stylebox("normal", "Button", flat(style_normal_color, 4, 4, 4, 4));
	r_theme.set_stylebox("hover", "Button", flat(style_hover_color, 4, 4, 4, 4));
	r_theme.set_stylebox("pressed", "Button", flat(style_pressed_color, 4, 4, 4, 4));
	// A pressed button under the pointer takes the hover box but, further down, the pressed font
	// colour.
	r_theme.set_stylebox("hover_pressed", "Button", flat(style_hover_color, 4, 4, 4, 4));
	r_theme.set_stylebox("disabled", "Button", flat(style_disabled_color, 4, 4, 4, 4));
	Ref<StyleBoxFlat> focus = flat(style_focus_color, 4, 4, 4, 4);
	// Without a filled centre the button's state box and its text stay visible inside the focus
	// frame.
	focus->set_draw_center(false);
	focus->set_border_width_all(2);
	r_theme.set_stylebox("focus", "Button", focus);
	r_theme.set_color("font_color", "Button", font_color);
	r_theme.set_color("font_hover_color", "Button", font_hover_color);
	r_theme.set_color("font_pressed_color", "Button", font_pressed_color);
	r_theme.set_color("font_hover_pressed_color", "Button", font_pressed_color);
	r_theme.set_color("font_focus_color", "Button", font_hover_color);
	r_theme.set_color("font_disabled_color", "Button", font_disabled_color);
	r_theme.set_color("font_outline_color", "Button", Color(1, 1, 1, 1));
	r_theme.set_constant("h_separation", "Button", 4);
	r_theme.set_constant("outline_size", "Button", 0);
	r_theme.set_constant("icon_max_width", "Button", 0);

	// The last 0 is the corner radius: panels are square, unlike the default radius of 3.
	r_theme.set_stylebox("panel", "Panel", flat(style_normal_color, 0, 0, 0, 0, 0));
	r_theme.set_stylebox("panel", "PanelContainer", flat(style_normal_color, 0, 0, 0, 0, 0));

	for (const char *type : { "BoxContainer", "HBoxContainer", "VBoxContainer" }) {
		r_theme.set_constant("separation", type, 4);
	}
	r_theme.set_constant("h_separation", "GridContainer", 4);
	r_theme.set_constant("v_separation", "GridContainer", 4);
	for (const char *side : { "margin_left", "margin_top", "margin_right", "margin_bottom" }) {
		r_theme.set_constant(side, "MarginContainer", 0);
	}

	for (const char *type : { "HSlider", "VSlider" }) {
		// Orientation is read from the first letter, so a type added to this list must start with
		// H exactly when it is horizontal.
		const bool horizontal = type[0] == 'H';
		// Only the thickness across the track gets a margin: HSlider has 2 at top and bottom,
		// VSlider has 2 at left and right.
		const float along = 0;
		const float across = 2;
		r_theme.set_stylebox("slider", type, horizontal ? flat(style_normal_color, along, across, along, across) : flat(style_normal_color, across, along, across, along));
		r_theme.set_stylebox("grabber_area", type, horizontal ? flat(style_progress_color, along, across, along, across) : flat(style_progress_color, across, along, across, along));
		r_theme.set_stylebox("grabber_area_highlight", type, horizontal ? flat(style_progress_color, along, across, along, across) : flat(style_progress_color, across, along, across, along));
		// All three grabber states have the same size, so the handle does not jump when it is
		// highlighted or disabled.
		r_theme.set_icon("grabber", type, icon(16));
		r_theme.set_icon("grabber_highlight", type, icon(16));
		r_theme.set_icon("grabber_disabled", type, icon(16));
		r_theme.set_icon("tick", type, icon(4));
		r_theme.set_constant("center_grabber", type, 0);
		r_theme.set_constant("grabber_offset", type, 0);
	}

	// Background and fill share margins and radius, so their rounded ends match.
	r_theme.set_stylebox("background", "ProgressBar", flat(style_disabled_color, 2, 2, 2, 2, 6));
	r_theme.set_stylebox("fill", "ProgressBar", flat(style_progress_color, 2, 2, 2, 2, 6));
	r_theme.set_color("font_color", "ProgressBar", font_hover_color);
	r_theme.set_color("font_outline_color", "ProgressBar", Color(1, 1, 1, 1));
	r_theme.set_constant("outline_size", "ProgressBar", 0);
}

} // namespace

// The caller gets a borrowed pointer and must not free it. Initialization of a function-local
// static runs once even if several threads make the first call together.
Theme *default_theme() {
	// Never freed: controls may look items up until the process ends.
	static Ref<Theme> *theme = [] {
		// The Ref itself lives on the heap, so no destructor runs for it at exit and its reference
		// keeps the theme alive.
		Ref<Theme> *made = new Ref<Theme>();
		made->instantiate();
		fill(*made->ptr());
		return made;
	}();
	return theme->ptr();
}

} // namespace standin
