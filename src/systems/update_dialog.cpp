// The visible side of UpdateManager: the letter on its wooden card, the progress line and the toast, all
// built once at start-up, and the images of the letter drawn in code.

#include "systems/update_manager.h"

#include "kit/font.h"
#include "ui_styles.h"
#include "ui_textures.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/h_box_container.hpp>
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/progress_bar.hpp>
#include <godot_cpp/classes/style_box_flat.hpp>
#include <godot_cpp/classes/style_box_texture.hpp>
#include <godot_cpp/classes/system_font.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_cpp/classes/v_box_container.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace godot {

namespace {

// Smoothstep: 0 stays 0, 1 stays 1, and 0.25 becomes 0.0625 * 2.5 = 0.156. It does not clamp, and
// the curve turns back outside 0..1 (1.5 gives 0), so the caller must bring the value into range
// first.
float smooth(float p_s) {
	return p_s * p_s * (3.0f - 2.0f * p_s);
}

// Blends alpha along with the colour, and does not clamp p_k. Use mix_rgb where the pixel's
// coverage must survive the blend.
Color mix(const Color &p_a, const Color &p_b, float p_k) {
	return Color(p_a.r + (p_b.r - p_a.r) * p_k, p_a.g + (p_b.g - p_a.g) * p_k, p_a.b + (p_b.b - p_a.b) * p_k, p_a.a + (p_b.a - p_a.a) * p_k);
}

// Keeps the alpha of p_a, so tinting a pixel on a soft edge, as the seal does, leaves that edge as
// transparent as it was.
Color mix_rgb(const Color &p_a, const Color &p_b, float p_k) {
	Color c = mix(p_a, p_b, p_k);
	c.a = p_a.a;
	return c;
}

// Calls p_pixel once for each pixel, row by row from the top left, with whole pixel coordinates;
// the painters add 0.5 where they need the pixel's centre. The image has no mipmaps and becomes a
// texture after the last pixel is set. The sizes written inside the painters (127, 71, 191, the
// centres) must follow the width and height passed here.
template <class F>
Ref<ImageTexture> draw_image(int p_width, int p_height, F p_pixel) {
	Ref<Image> image = Image::create_empty(p_width, p_height, false, Image::FORMAT_RGBA8);
	for (int y = 0; y < p_height; y++) {
		for (int x = 0; x < p_width; x++) {
			image->set_pixel(x, y, p_pixel(x, y));
		}
	}
	return ImageTexture::create_from_image(image);
}

// A background with alpha 0 gives a box that shows just its border or shadow; the card's shadow,
// the bevel and the letter's frame are made that way.
Ref<StyleBoxFlat> update_dialog_flat_box(const Color &p_bg, int p_radius) {
	Ref<StyleBoxFlat> box;
	box.instantiate();
	box->set_bg_color(p_bg);
	box->set_corner_radius_all(p_radius);
	return box;
}

void set_shadow(const Ref<StyleBoxFlat> &p_box, const Color &p_color, int p_size, const Vector2 &p_offset) {
	p_box->set_shadow_color(p_color);
	p_box->set_shadow_size(p_size);
	p_box->set_shadow_offset(p_offset);
}

PanelContainer *panel(const Ref<StyleBox> &p_style) {
	PanelContainer *node = memnew(PanelContainer);
	node->add_theme_stylebox_override("panel", p_style);
	return node;
}

// PRESET_CENTER puts the anchors at the middle of the parent, so the four numbers are distances
// from there: -270, 270, -206, 206 is a card of 540 by 412 that stays centred at any window size.
// The anchors go first, because changing them can rewrite the offsets.
void place_centred(Control *p_control, float p_left, float p_right, float p_top, float p_bottom) {
	p_control->set_anchors_preset(Control::PRESET_CENTER);
	p_control->set_offset(SIDE_LEFT, p_left);
	p_control->set_offset(SIDE_RIGHT, p_right);
	p_control->set_offset(SIDE_TOP, p_top);
	p_control->set_offset(SIDE_BOTTOM, p_bottom);
}

// A null p_font sets no override, so the text falls back to the theme's font instead of failing.
Label *label(const String &p_text, int p_size, const Color &p_color, const Ref<Font> &p_font) {
	Label *node = memnew(Label);
	node->set_text(p_text);
	node->add_theme_font_size_override("font_size", p_size);
	node->add_theme_color_override("font_color", p_color);
	if (p_font.is_valid()) {
		node->add_theme_font_override("font", p_font);
	}
	return node;
}

// Without p_ignore_size the texture's own size is the node's minimum and p_size cannot go below
// it. The expand mode is therefore set before the size. Mouse input is ignored so that a
// decoration lying over the letter does not take clicks meant for the buttons.
TextureRect *picture(const Ref<Texture2D> &p_texture, bool p_ignore_size, const Vector2 &p_size, const Vector2 &p_position, const Color &p_modulate) {
	TextureRect *node = memnew(TextureRect);
	node->set_texture(p_texture);
	if (p_ignore_size) {
		node->set_expand_mode(TextureRect::EXPAND_IGNORE_SIZE);
	}
	node->set_size(p_size);
	node->set_position(p_position);
	node->set_modulate(p_modulate);
	node->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	return node;
}

// A zero in p_min_size leaves that axis to the container: in content_box a rule of (0, 3) is 3 px
// high and as wide as the box.
ColorRect *rule(const Vector2 &p_min_size, const Color &p_color) {
	ColorRect *node = memnew(ColorRect);
	node->set_custom_minimum_size(p_min_size);
	node->set_color(p_color);
	return node;
}

HBoxContainer *hbox(int p_separation) {
	HBoxContainer *node = memnew(HBoxContainer);
	node->add_theme_constant_override("separation", p_separation);
	return node;
}

VBoxContainer *vbox(int p_separation) {
	VBoxContainer *node = memnew(VBoxContainer);
	node->add_theme_constant_override("separation", p_separation);
	return node;
}

// Filled by position in _add_button_row, so a field added or moved here must be added or moved in
// both looks there. The outline belongs to the text, the shadow to the wrapper around the button.
struct ButtonLook {
	bool accent;
	Vector2 min_size;
	int font_size;
	Color font;
	Color hover;
	Color pressed;
	// When false, disabled is not read and the theme's colour for a disabled button stands.
	bool has_disabled;
	Color disabled;
	Color outline;
	int outline_size;
	Color shadow;
	int shadow_size;
	Vector2 shadow_offset;
};

// The button in its shadow wrapper; the wrapper is returned, the button through r_button.
PanelContainer *letter_button(const String &p_text, const ButtonLook &p_look, const Ref<FontVariation> &p_font, Button *&r_button) {
	Button *button = memnew(Button);
	button->set_text(p_text);
	button->set_custom_minimum_size(p_look.min_size);
	// The place in this array is also the state number given to make_button_style, so the names
	// cannot be reordered on their own.
	const char *states[] = { "normal", "hover", "pressed" };
	for (int state = 0; state < 3; state++) {
		button->add_theme_stylebox_override(states[state], make_button_style(p_look.accent, state));
	}
	button->add_theme_font_size_override("font_size", p_look.font_size);
	button->add_theme_color_override("font_color", p_look.font);
	button->add_theme_color_override("font_hover_color", p_look.hover);
	button->add_theme_color_override("font_pressed_color", p_look.pressed);
	if (p_look.has_disabled) {
		button->add_theme_color_override("font_disabled_color", p_look.disabled);
	}
	button->add_theme_color_override("font_outline_color", p_look.outline);
	button->add_theme_constant_override("outline_size", p_look.outline_size);
	if (p_font.is_valid()) {
		button->add_theme_font_override("font", p_font);
	}
	Ref<StyleBoxFlat> shadow = update_dialog_flat_box(Color(0, 0, 0, 0), 8);
	set_shadow(shadow, p_look.shadow, p_look.shadow_size, p_look.shadow_offset);
	PanelContainer *wrapper = panel(shadow);
	wrapper->add_child(button);
	// The wrapper owns the button as its child; r_button is a plain pointer that lives as long as
	// the wrapper does.
	r_button = button;
	return wrapper;
}

// The ink of the letter's writing, at p_alpha.
Color ink(float p_alpha) {
	return Color(0.3f, 0.23f, 0.16f, p_alpha);
}

} // namespace

// Returns a null reference when the game font cannot be loaded; users of the result test it and
// keep the theme's font. The weight acts through the font's "wght" axis and so needs a variable
// font that has one, while the embolden amount thickens the outlines of whatever font is loaded.
Ref<FontVariation> UpdateManager::make_font_variation(int p_weight, float p_embolden) {
	Ref<Font> base = load_game_font();
	if (base.is_null()) {
		return Ref<FontVariation>();
	}
	Ref<FontVariation> variation;
	variation.instantiate();
	variation->set_base_font(base);
	Dictionary axes;
	axes["wght"] = p_weight;
	variation->set_variation_opentype(axes);
	variation->set_variation_embolden(p_embolden);
	return variation;
}

// Transparent in the middle and darkening towards the corners. The distance from the centre is
// divided by the square root of 2, so a corner is about 1; darkening starts at 0.35 and reaches
// alpha 0.72 at the corner. At the middle of a side the distance is 0.707, t is 0.55 and the alpha
// about 0.41. Stretched over the screen, the circle becomes an ellipse.
Ref<ImageTexture> UpdateManager::make_vignette_texture() {
	return draw_image(256, 256, [](int x, int y) {
		const float u = 2.0f * (float(x) + 0.5f) / 256.0f - 1.0f;
		const float v = 2.0f * (float(y) + 0.5f) / 256.0f - 1.0f;
		const float t = (std::sqrt(u * u + v * v) / std::sqrt(2.0f) - 0.35f) / 0.65f;
		// A negative t must be caught before smooth: at the centre t is about -0.54, which smooth
		// would turn into roughly 1.18, a dark middle.
		return Color(0.035f, 0.04f, 0.032f, t < 0.0f ? 0.0f : smooth(std::min(t, 1.0f)) * 0.72f);
	});
}

// Multiplies one cream colour by a brightness made of two noises. The first runs about ten times
// slower across than down, which draws it out into horizontal streaks; the second has the same
// scale both ways and adds fine grain.
Ref<ImageTexture> UpdateManager::make_paper_texture() {
	return draw_image(128, 128, [](int x, int y) {
		const float fx = float(x);
		const float fy = float(y);
		const float v = 0.955f + 0.035f * ui_value_noise(0.04f * fx + 7.0f, 0.42f * fy) + 0.015f * (ui_value_noise(0.3f * fx, 0.3f * fy) - 0.5f);
		Color c(0.94f * v, 0.90f * v, 0.81f * v, 1.0f);
		// An integer hash of the column, relying on the defined wrap-around of unsigned
		// arithmetic, so the same columns are picked each time the texture is made. Its low 16
		// bits become a fraction, and about 0.6 % of possible values pass 0.994. As y plays no
		// part, a picked column is tinted over its full height.
		uint32_t s = uint32_t(x) * 1873806965u - 1023199470u;
		s = (s ^ (s >> 13)) * 1274126177u;
		if (float((s ^ (s >> 16)) & 65535u) / 65535.0f > 0.994f) {
			c = mix_rgb(c, Color(0.72f, 0.64f, 0.51f), 0.22f);
		}
		// Distance to the nearest edge, 0 on the border itself. The darker tint fades from 0.12 at
		// q = 0 through 0.06 at q = 4 to nothing at q = 8.
		const int q = std::min(std::min(x, y), std::min(127 - x, 127 - y));
		if (q < 8) {
			c = mix_rgb(c, Color(0.8f, 0.73f, 0.61f), (1.0f - float(q) / 8.0f) * 0.12f);
		}
		return c;
	});
}

// Draws an upright leaf row by row: w is half the blade's width at this height, d the distance
// from the middle line, and c = w - d how far the pixel lies inside. The blade is 28.8 px to each
// side at mid-height, about 22.4 px a quarter of the way down, and narrows to a point at both
// ends.
Ref<ImageTexture> UpdateManager::make_leaf_texture(bool p_bullet) {
	return draw_image(72, 72, [p_bullet](int x, int y) {
		const float t = float(y) / 71.0f;
		const float w = 28.8f * std::pow(std::sin(float(Math_PI) * t), 0.72f);
		const float d = std::abs(float(x) + 0.5f - 36.0f);
		const float c = w - d;
		auto colour = [](float p_shade, float p_alpha) { return Color(0.18f * p_shade, 0.40f * p_shade, 0.22f * p_shade, p_alpha); };
		Color pixel(0, 0, 0, 0);
		if (c > 0.0f) {
			// The shade runs from 0.55 at the edge towards 1 at the middle line. Using c as alpha
			// fades the last pixel, which smooths the outline.
			pixel = colour(0.55f + 0.45f * Math::clamp(1.0f - d / std::max(w, 0.001f), 0.0f, 1.0f), std::min(1.0f, c));
		}
		// The stalk: four columns wide, from row 62 down. Inside the blade it keeps the blade's
		// colour and just makes it opaque; below the tip, where nothing was drawn, it uses the
		// darkest leaf shade.
		if (t > 0.86f && d < 1.6f) {
			pixel = c > 0.0f ? Color(pixel.r, pixel.g, pixel.b, 1.0f) : colour(0.55f, 1.0f);
		}
		// The vein of the bullet leaf. The alpha test keeps it off empty pixels, which mix would
		// otherwise make visible, since it blends alpha too.
		if (p_bullet && pixel.a > 0.0f && d < 1.1f && t < 0.9f) {
			pixel = mix(pixel, Color(0.12f, 0.28f, 0.15f, 1.0f), 0.7f);
		}
		return pixel;
	});
}

// A round head of radius 12 in the middle of the 32 px image. e darkens it from 1 at the centre to
// 0.55 at the rim, and f adds a highlight of radius 6 around a point 4 px up and left of the
// centre, as if lit from there.
Ref<ImageTexture> UpdateManager::make_tack_texture() {
	return draw_image(32, 32, [](int x, int y) {
		const float dx = float(x) + 0.5f - 16.0f;
		const float dy = float(y) + 0.5f - 16.0f;
		const float r = std::sqrt(dx * dx + dy * dy);
		if (r >= 12.0f) {
			return Color(0, 0, 0, 0);
		}
		const float e = 0.55f + 0.45f * std::max(0.0f, 1.0f - r / 12.0f);
		const float f = std::max(0.0f, 1.0f - std::sqrt((dx + 4.0f) * (dx + 4.0f) + (dy + 4.0f) * (dy + 4.0f)) / 6.0f);
		return Color(0.2f * e + 0.45f * f, 0.17f * e + 0.42f * f, 0.14f * e + 0.38f * f, std::min(1.0f, 12.0f - r));
	});
}

// A wavering stroke along the image's length. fade brings both ends in over a twelfth of the
// length, about 16 px; centre moves the stroke around row 7 and half varies its thickness. The two
// noise calls use different second coordinates, so thickness does not simply follow the waver.
Ref<ImageTexture> UpdateManager::make_brush_texture() {
	return draw_image(192, 14, [](int x, int y) {
		const float t = float(x) / 191.0f;
		const float fade = Math::clamp(std::min(12.0f * t, 12.0f * (1.0f - t)), 0.0f, 1.0f);
		const float centre = 7.0f + 0.8f * ui_value_noise(18.0f * t, 0.0f) + 0.9f * std::sin(9.0f * t + 0.7f);
		const float half = 1.2f + 0.8f * ui_value_noise(9.0f * t, 4.0f);
		const float cover = half - std::abs(float(y) + 0.5f - centre);
		return Color(0.26f, 0.19f, 0.13f, Math::clamp(cover, 0.0f, 1.0f) * fade * 0.85f);
	});
}

Ref<ImageTexture> UpdateManager::make_seal_texture() {
	return draw_image(80, 80, [](int x, int y) {
		const float dx = float(x) + 0.5f - 40.0f;
		const float dy = float(y) + 0.5f - 40.0f;
		const float r = std::sqrt(dx * dx + dy * dy);
		const float theta = std::atan2(dy, dx);
		// The wavy rim of the wax. The multiples of theta must be whole numbers: atan2 jumps from
		// pi to -pi on the left side, and a fraction would leave a step in the rim there. The
		// waves add at most 8 %, so the radius stays below 31.4 and fits the 40 px half-size.
		const float rim = 29.0f * (1.0f + 0.055f * std::sin(7.0f * theta + 0.8f) + 0.025f * std::sin(13.0f * theta));
		if (r >= rim) {
			return Color(0, 0, 0, 0);
		}
		// Darkens the wax outwards. The cap holds k at 0.85 where the rim bulges past 29.
		const float k = std::min(1.0f, r / 29.0f) * 0.85f;
		Color c(0.22f - 0.10f * k, 0.38f - 0.14f * k, 0.26f - 0.10f * k, std::min(1.0f, rim - r));
		const float tt = (dy + 20.0f) / 40.0f;
		// A leaf stamped into the wax, 40 px tall and at most 19 wide, in the same outline as
		// make_leaf_texture. The bounds on tt come first because outside 0..1 the sine turns
		// negative, and pow has no real result for a negative base with this exponent.
		if (tt > 0.04f && tt < 0.96f && std::abs(dx) < 9.5f * std::pow(std::sin(float(Math_PI) * tt), 0.72f)) {
			// The highlight is strongest near the leaf's centre. Vertical distance counts a
			// quarter, so it stretches along the leaf: 5 px to the side at dy = 1 gives 0.5 * 0.55
			// = 0.275.
			c = mix_rgb(c, Color(0.46f, 0.62f, 0.44f), std::max(0.0f, 1.0f - (0.25f * std::abs(dy - 1.0f) + std::abs(dx)) / 10.0f) * 0.55f);
			if (std::abs(dx) < 0.9f) {
				c = mix_rgb(c, Color(0.16f, 0.29f, 0.19f), 0.6f);
			}
		}
		return c;
	});
}

// The fonts of the letter, made once for the build; the controls keep their own references.
struct UpdateManager::DialogFonts {
	// May be null when there is no game font; title and button can be null for the same reason.
	// hand is always created.
	Ref<Font> text;
	Ref<FontVariation> title;
	Ref<FontVariation> button;
	Ref<SystemFont> hand;
};

// The order matters. _build_card creates dialog_root and the letter layer, _build_letter_sheets
// creates content_box, and the row builders then append to content_box from top to bottom, so
// their order here is the order on the page. A second call would add a second dialog and toast and
// leave the first ones in the tree.
void UpdateManager::build_dialog() {
	DialogFonts fonts;
	fonts.text = load_game_font();
	fonts.title = make_font_variation(700, 0.12f);
	fonts.button = make_font_variation(900, 0.28f);
	fonts.hand.instantiate();
	PackedStringArray hand_names;
	// The engine tries these names in order and uses the first one installed. System fallback
	// supplies glyphs the chosen font lacks, which the Chinese messages may need.
	for (const char *name : { "Chalkboard SE", "Marker Felt", "Comic Sans MS", "Segoe Print" }) {
		hand_names.push_back(name);
	}
	fonts.hand->set_font_names(hand_names);
	fonts.hand->set_allow_system_fallback(true);

	Control *letter = _build_card();
	_build_letter_sheets(letter);
	_build_letter_marks(letter, fonts);
	_add_heading_rows(fonts);
	_add_meta_row(fonts);
	_add_changes_rows(fonts);
	_add_progress_row(fonts);
	_add_button_row(fonts);
	_build_toast(fonts);

	toast_panel->hide();
	dialog_root->hide();
}

// The dimmed screen and the wooden card with its shadow and bevel; returns the letter layer on the card.
Control *UpdateManager::_build_card() {
	// Siblings are drawn in the order they are added: dimming, vignette, shadow, card, bevel.
	// dialog_root and dim_rect keep the default mouse filter, which stops clicks from reaching
	// controls behind the dialog.
	dialog_root = memnew(Control);
	dialog_root->set_name("UpdateDialogRoot");
	dialog_root->set_anchors_preset(Control::PRESET_FULL_RECT);
	add_child(dialog_root);

	dim_rect = memnew(ColorRect);
	dim_rect->set_anchors_preset(Control::PRESET_FULL_RECT);
	dim_rect->set_color(Color(0.035f, 0.04f, 0.033f, 0.52f));
	dialog_root->add_child(dim_rect);

	TextureRect *vignette = memnew(TextureRect);
	vignette->set_anchors_preset(Control::PRESET_FULL_RECT);
	vignette->set_texture(make_vignette_texture());
	vignette->set_stretch_mode(TextureRect::STRETCH_SCALE);
	vignette->set_modulate(Color(1, 1, 1, 0.95f));
	vignette->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	dialog_root->add_child(vignette);

	Ref<StyleBoxFlat> shadow_box = update_dialog_flat_box(Color(0, 0, 0, 0), 6);
	set_shadow(shadow_box, Color(0.01f, 0.01f, 0.006f, 0.55f), 34, Vector2(0, 14));
	PanelContainer *card_shadow = panel(shadow_box);
	// 6 px larger than the card on each side, so the shadow spreads from beyond the wood's edge.
	place_centred(card_shadow, -276, 276, -212, 212);
	card_shadow->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	dialog_root->add_child(card_shadow);

	Ref<StyleBoxTexture> wood = make_wood_panel_style(12, 24, Color(1, 1, 1, 0.995f));
	wood->set_h_axis_stretch_mode(StyleBoxTexture::AXIS_STRETCH_MODE_TILE_FIT);
	wood->set_v_axis_stretch_mode(StyleBoxTexture::AXIS_STRETCH_MODE_TILE_FIT);
	card_panel = panel(wood);
	card_panel->set_name("CardPanel");
	place_centred(card_panel, -270, 270, -206, 206);
	dialog_root->add_child(card_panel);

	Ref<StyleBoxFlat> bevel_box = update_dialog_flat_box(Color(0, 0, 0, 0), 5);
	bevel_box->set_border_width(SIDE_TOP, 2);
	bevel_box->set_border_width(SIDE_LEFT, 2);
	bevel_box->set_border_width(SIDE_RIGHT, 1);
	bevel_box->set_border_width(SIDE_BOTTOM, 1);
	bevel_box->set_border_color(Color(1, 0.92f, 0.78f, 0.1f));
	PanelContainer *bevel = panel(bevel_box);
	place_centred(bevel, -263, 263, -199, 199);
	// The bevel lies over the whole card, and a PanelContainer stops the mouse by default; without
	// this line no button on the letter could be clicked.
	bevel->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	dialog_root->add_child(bevel);

	// A plain Control between the card and its contents: card_panel fits this one child to its
	// inner area, while the sheets and marks inside keep the fixed positions and rotations that a
	// container would overwrite.
	Control *letter = memnew(Control);
	letter->set_anchors_preset(Control::PRESET_FULL_RECT);
	letter->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	card_panel->add_child(letter);
	return letter;
}

// The sheets under the letter, the pressed leaf, and the letter itself holding the rows' box.
void UpdateManager::_build_letter_sheets(Control *p_letter) {
	Ref<StyleBoxFlat> under_box = update_dialog_flat_box(Color(0.1f, 0.07f, 0.04f, 0.3f), 4);
	under_box->set_border_color(Color(0.03f, 0.03f, 0.02f, 0.45f));
	under_box->set_border_width_all(1);
	set_shadow(under_box, Color(0.02f, 0.015f, 0.01f, 0.45f), 8, Vector2(0, 3));
	PanelContainer *under_sheet = panel(under_box);
	under_sheet->set_position(Vector2(4, 4));
	under_sheet->set_size(Vector2(480, 360));
	under_sheet->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	p_letter->add_child(under_sheet);

	Ref<StyleBoxTexture> paper_box;
	paper_box.instantiate();
	paper_box->set_texture(make_paper_texture());
	// The darkened border of the paper texture is 8 px wide and lies within this 10 px margin, so
	// it keeps its width while the middle stretches to the sheet.
	paper_box->set_texture_margin_all(10);
	paper_box->set_content_margin_all(14);
	paper_box->set_modulate(Color(1, 1, 1, 0.88f));
	PanelContainer *paper_sheet = panel(paper_box);
	paper_sheet->set_position(Vector2(14, 12));
	paper_sheet->set_size(Vector2(472, 356));
	paper_sheet->set_modulate(Color(0.86f, 0.82f, 0.74f, 0.95f));
	// Half of 472 by 356, so the sheet turns about its own centre; the angle is 1.2 degrees. The
	// pressed leaf is turned by 28 degrees and the seal by -9.
	paper_sheet->set_pivot_offset(Vector2(236, 178));
	paper_sheet->set_rotation(0.0209440f);
	p_letter->add_child(paper_sheet);

	TextureRect *pressed_leaf = memnew(TextureRect);
	pressed_leaf->set_texture(make_leaf_texture(false));
	pressed_leaf->set_size(Vector2(70, 70));
	pressed_leaf->set_position(Vector2(428, 214));
	pressed_leaf->set_pivot_offset(Vector2(35, 35));
	pressed_leaf->set_rotation(0.4886922f);
	pressed_leaf->set_modulate(Color(1, 1, 1, 0.95f));
	pressed_leaf->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	p_letter->add_child(pressed_leaf);

	Ref<StyleBoxFlat> frame_box = update_dialog_flat_box(Color(0, 0, 0, 0), 3);
	frame_box->set_border_color(Color(0.34f, 0.26f, 0.18f, 0.55f));
	frame_box->set_border_width_all(1);
	set_shadow(frame_box, Color(0.03f, 0.02f, 0.01f, 0.38f), 18, Vector2(0, 7));
	// The frame's 1 px border also serves as its inner margin, so the paper inside leaves the line
	// visible. After the paper's own margins the rows have 470 - 52 = 418 px of width and 354 - 38
	// = 316 px of height. If they need more, the frame grows, but the card does not grow with it.
	PanelContainer *letter_frame = panel(frame_box);
	letter_frame->set_position(Vector2(8, 8));
	letter_frame->set_size(Vector2(472, 356));
	p_letter->add_child(letter_frame);

	Ref<StyleBoxFlat> letter_paper_box = update_dialog_flat_box(Color(0.94f, 0.9f, 0.81f, 1), 2);
	letter_paper_box->set_content_margin(SIDE_LEFT, 26);
	letter_paper_box->set_content_margin(SIDE_RIGHT, 26);
	letter_paper_box->set_content_margin(SIDE_TOP, 20);
	letter_paper_box->set_content_margin(SIDE_BOTTOM, 18);
	PanelContainer *letter_paper = panel(letter_paper_box);
	letter_frame->add_child(letter_paper);

	content_box = vbox(9);
	letter_paper->add_child(content_box);
}

// What lies on the letter: the seal, the signature, the pin and the corner tacks.
void UpdateManager::_build_letter_marks(Control *p_letter, const DialogFonts &p_fonts) {
	TextureRect *seal = picture(make_seal_texture(), true, Vector2(56, 56), Vector2(-4, 314), Color(1, 1, 1, 0.92f));
	seal->set_pivot_offset(Vector2(28, 28));
	seal->set_rotation(-0.1570796f);
	p_letter->add_child(seal);

	Label *signature = label("Tovry", 12, ink(0.55f), p_fonts.text);
	signature->set_position(Vector2(58, 336));
	p_letter->add_child(signature);

	// The pin's shadow: the same texture multiplied to black and squashed to 24 by 14. It is added
	// before the pin so that it lies underneath.
	p_letter->add_child(picture(make_tack_texture(), true, Vector2(24, 14), Vector2(232, 12), Color(0, 0, 0, 0.35f)));
	p_letter->add_child(picture(make_tack_texture(), false, Vector2(20, 20), Vector2(234, -2), Color(1, 1, 1, 1)));
	for (const Vector2 &at : { Vector2(-11, -11), Vector2(484, -11), Vector2(-11, 376), Vector2(484, 376) }) {
		p_letter->add_child(picture(make_tack_texture(), true, Vector2(13, 13), at, Color(0.95f, 0.88f, 0.76f, 0.85f)));
	}
}

// The header rule and line, the title and its brush stroke.
void UpdateManager::_add_heading_rows(const DialogFonts &p_fonts) {
	content_box->add_child(rule(Vector2(0, 3), Color(0.16f, 0.31f, 0.21f, 0.9f)));
	// String::utf8 is needed for text beyond ASCII; a plain char literal is not decoded as UTF-8.
	content_box->add_child(label(String::utf8("T O V R Y    ·    U P D A T E    N O T E"), 11, ink(0.55f), p_fonts.text));
	// This text stands until show_update_dialog puts remote_title in its place.
	title_label = label(String::utf8("新版本来信"), 31, Color(0.246f, 0.1886f, 0.1312f, 1), Ref<Font>());
	if (p_fonts.title.is_valid()) {
		title_label->add_theme_font_override("font", p_fonts.title);
	}
	content_box->add_child(title_label);
	TextureRect *brush = memnew(TextureRect);
	brush->set_texture(make_brush_texture());
	brush->set_expand_mode(TextureRect::EXPAND_IGNORE_SIZE);
	brush->set_custom_minimum_size(Vector2(188, 8));
	// Keeps the stroke 188 px wide at the left; by default the box would stretch it across the
	// letter.
	brush->set_h_size_flags(Control::SIZE_SHRINK_BEGIN);
	brush->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	content_box->add_child(brush);
}

// The version and size line beside the web-page button.
void UpdateManager::_add_meta_row(const DialogFonts &p_fonts) {
	HBoxContainer *meta_row = hbox(8);
	meta_label = label(String::utf8("v0.1.2  ·  无缝热加载无需重装"), 12, ink(0.68f), p_fonts.text);
	// The label takes the spare width, which pushes the button to the right end of the row.
	meta_label->set_h_size_flags(Control::SIZE_EXPAND_FILL);
	meta_row->add_child(meta_label);
	website_button = memnew(Button);
	website_button->set_text(String::utf8("官网 ↗"));
	website_button->set_flat(true);
	website_button->add_theme_font_size_override("font_size", 11);
	website_button->add_theme_color_override("font_color", ink(0.5f));
	website_button->add_theme_color_override("font_hover_color", Color(0.16f, 0.31f, 0.21f, 1));
	if (p_fonts.text.is_valid()) {
		website_button->add_theme_font_override("font", p_fonts.text);
	}
	// Connected by name, so open_website must be registered with ClassDB. The same holds for the
	// methods named in the other Callables here.
	website_button->connect("pressed", Callable(this, "open_website"));
	meta_row->add_child(website_button);
	content_box->add_child(meta_row);
}

// The rule, the section heading, the changelog's rows and the note under them.
void UpdateManager::_add_changes_rows(const DialogFonts &p_fonts) {
	content_box->add_child(rule(Vector2(0, 1), ink(0.18f)));
	HBoxContainer *section = hbox(10);
	// Two lines that share the spare width equally, with the heading added after the first, so it
	// stands centred between them.
	for (int side = 0; side < 2; side++) {
		ColorRect *line = rule(Vector2(0, 1), ink(0.16f));
		line->set_h_size_flags(Control::SIZE_EXPAND_FILL);
		section->add_child(line);
		if (side == 0) {
			section->add_child(label(String::utf8("本 次 更 新"), 10, ink(0.52f), p_fonts.text));
		}
	}
	content_box->add_child(section);

	changelog_box = vbox(7);
	// Takes the height the other rows leave, which keeps the note and the buttons at the foot of
	// the letter when the list is short.
	changelog_box->set_v_size_flags(Control::SIZE_EXPAND_FILL);
	content_box->add_child(changelog_box);
	content_box->add_child(label(String::utf8("小更新，不影响你的存档与进度。"), 11, ink(0.45f), p_fonts.text));
}

// The download's bar and line, hidden until a download starts.
void UpdateManager::_add_progress_row(const DialogFonts &p_fonts) {
	progress_box = vbox(5);
	// A hidden child takes no room in the box, so the rows close up until it is shown.
	progress_box->hide();
	progress_bar = memnew(ProgressBar);
	progress_bar->set_custom_minimum_size(Vector2(0, 6));
	// With the percentage shown, the bar could not be thinner than its text; without it the 6 px
	// height holds.
	progress_bar->set_show_percentage(false);
	progress_bar->add_theme_stylebox_override("background", update_dialog_flat_box(ink(0.12f), 3));
	progress_bar->add_theme_stylebox_override("fill", update_dialog_flat_box(Color(0.16f, 0.31f, 0.21f, 1), 3));
	progress_box->add_child(progress_bar);
	progress_label = label(String::utf8("准备下载..."), 11, ink(0.62f), p_fonts.text);
	progress_box->add_child(progress_label);
	content_box->add_child(progress_box);
}

// The later and update buttons, right-aligned in their shadow wrappers.
void UpdateManager::_add_button_row(const DialogFonts &p_fonts) {
	HBoxContainer *buttons = hbox(8);
	Control *spacer = memnew(Control);
	spacer->set_h_size_flags(Control::SIZE_EXPAND_FILL);
	spacer->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	buttons->add_child(spacer);
	const ButtonLook later_look = { false, Vector2(112, 46), 16, Color(0.97f, 0.93f, 0.84f, 1), Color(1, 0.97f, 0.89f, 1), Color(0.9f, 0.86f, 0.77f, 1), false, Color(), Color(0.1f, 0.06f, 0.03f, 0.9f), 2, Color(0.02f, 0.015f, 0.01f, 0.45f), 6, Vector2(0, 3) };
	const ButtonLook update_look = { true, Vector2(146, 46), 17, Color(0.98f, 0.96f, 0.89f, 1), Color(1, 0.99f, 0.93f, 1), Color(0.92f, 0.91f, 0.84f, 1), true, Color(0.82f, 0.82f, 0.76f, 0.7f), Color(0.04f, 0.1f, 0.06f, 0.9f), 3, Color(0.01f, 0.03f, 0.015f, 0.55f), 10, Vector2(0, 4) };
	buttons->add_child(letter_button(String::utf8("暂不更新"), later_look, p_fonts.button, later_button));
	buttons->add_child(letter_button(String::utf8("立即更新"), update_look, p_fonts.button, update_button));
	// The two pointers are set by letter_button just above, so the signals can be connected only
	// after those calls.
	later_button->connect("pressed", Callable(this, "dismiss_dialog"));
	update_button->connect("pressed", Callable(this, "start_download"));
	content_box->add_child(buttons);
}

// The toast sits on the manager itself, outside the dialog, so it shows while the dialog is hidden.
void UpdateManager::_build_toast(const DialogFonts &p_fonts) {
	Ref<StyleBoxTexture> toast_box;
	toast_box.instantiate();
	toast_box->set_texture(make_panel_texture());
	toast_box->set_texture_margin_all(14);
	toast_box->set_content_margin_all(16);
	toast_box->set_modulate(Color(1, 1, 1, 0.98f));
	toast_panel = panel(toast_box);
	toast_panel->set_anchors_preset(Control::PRESET_TOP_RIGHT);
	// Offsets from the window's top right corner: 240 px wide, ending 20 px from the edge. The
	// margins of 16 use up 32 of the 36 px height, so the text makes the panel grow downwards.
	toast_panel->set_offset(SIDE_LEFT, -260);
	toast_panel->set_offset(SIDE_RIGHT, -20);
	toast_panel->set_offset(SIDE_TOP, 16);
	toast_panel->set_offset(SIDE_BOTTOM, 52);
	toast_label = label(String(), 13, Color(0.93f, 0.96f, 0.91f, 1), p_fonts.hand);
	toast_panel->add_child(toast_label);
	add_child(toast_panel);
}

// Fills the dialog from the remote_ fields and changelog_lines, which must be set beforehand, and
// returns it to its first state whatever an earlier showing left: update button enabled, later
// button visible, progress hidden. Each control is tested, so a call before build_dialog does
// nothing.
void UpdateManager::show_update_dialog() {
	const Ref<Font> text_font = load_game_font();
	if (title_label) {
		title_label->set_text(remote_title);
	}
	if (meta_label) {
		String meta = String::utf8("版本 v") + remote_version;
		// With version 0.2.0 and size "3 MB" the line has three parts; with an empty size the
		// middle one is dropped along with its separator.
		if (!remote_patch_size_text.is_empty()) {
			meta += String::utf8("  ·  补丁体积：") + remote_patch_size_text;
		}
		meta_label->set_text(meta + String::utf8("  ·  无缝热加载无需重装"));
	}
	if (changelog_box) {
		for (int i = changelog_box->get_child_count() - 1; i >= 0; i--) {
			// queue_free waits until the end of the frame, so the indices stay valid during the
			// loop and the old rows are still children while the new ones are added below them.
			changelog_box->get_child(i)->queue_free();
		}
		for (int64_t i = 0; i < changelog_lines.size(); i++) {
			HBoxContainer *row = hbox(8);
			TextureRect *bullet = memnew(TextureRect);
			bullet->set_texture(make_leaf_texture(true));
			bullet->set_expand_mode(TextureRect::EXPAND_IGNORE_SIZE);
			// The 72 px leaf can shrink to 13 px because its own size is ignored; the stretch mode
			// keeps it square and centred when the text makes the row taller.
			bullet->set_custom_minimum_size(Vector2(13, 13));
			bullet->set_stretch_mode(TextureRect::STRETCH_KEEP_ASPECT_CENTERED);
			bullet->set_modulate(Color(0.85f, 0.9f, 0.8f, 0.95f));
			row->add_child(bullet);
			row->add_child(label(changelog_lines[i], 13, Color(0.26f, 0.2f, 0.14f, 1), text_font));
			changelog_box->add_child(row);
		}
	}
	if (update_button) {
		update_button->set_text(String::utf8("一键热更新"));
		update_button->set_disabled(false);
		// The button's signal must lead to exactly one of these two methods, else a press would
		// download and apply at once. Callables for the same object and method compare equal, so
		// these new ones find existing connections. The tests are needed because Godot reports an
		// error for disconnecting what is not connected and for connecting twice.
		const Callable download(this, "start_download");
		const Callable apply(this, "apply_patch_and_restart");
		if (update_button->is_connected("pressed", apply)) {
			update_button->disconnect("pressed", apply);
		}
		if (!update_button->is_connected("pressed", download)) {
			update_button->connect("pressed", download);
		}
	}
	if (later_button) {
		later_button->show();
		later_button->set_disabled(false);
	}
	if (progress_box) {
		progress_box->hide();
	}
	if (dialog_root) {
		dialog_root->show();
	}
}

// There is no queue: a second call replaces the text and restarts the time, even if the first
// toast is still showing.
void UpdateManager::show_toast(const String &p_text, float p_seconds) {
	if (!toast_panel || !toast_label) {
		return;
	}
	toast_label->set_text(p_text);
	toast_timer = p_seconds;
	toast_panel->show();
}

// Just hides the dialog. The nodes and their texts stay, and nothing under way is cancelled here,
// so show_update_dialog can bring it back.
void UpdateManager::dismiss_dialog() {
	if (dialog_root) {
		dialog_root->hide();
	}
}

// Prefers the full download's address when the remote data gave one, and falls back to website_url
// when it is empty.
void UpdateManager::open_website() {
	_open_https(remote_full_download_url.is_empty() ? website_url : remote_full_download_url);
}

} // namespace godot
