/*
 * Wraps the painted textures in nine-patch style boxes, a new box on each call.
 */
#include "ui_styles.h"

#include "ui_textures.h"

namespace godot {

Ref<StyleBoxTexture> make_wood_panel_style(float p_texture_margin, float p_content_margin, const Color &p_modulate) {
	Ref<StyleBoxTexture> style;
	style.instantiate();
	style->set_texture(make_wood_panel_texture());
	// The painted frame is 10 pixels wide; a smaller margin would stretch part of it.
	style->set_texture_margin_all(p_texture_margin);
	style->set_content_margin_all(p_content_margin);
	style->set_modulate(p_modulate);
	return style;
}

Ref<StyleBoxTexture> make_button_style(bool p_accent, int p_state) {
	Ref<StyleBoxTexture> style;
	style.instantiate();
	style->set_texture(make_button_texture(p_accent, p_state));
	// Wider than the 7-pixel bevel, so the rounded corners keep their shape at any button size.
	style->set_texture_margin_all(18.0f);
	style->set_content_margin(SIDE_LEFT, 20.0f);
	style->set_content_margin(SIDE_RIGHT, 20.0f);
	style->set_content_margin(SIDE_TOP, 9.0f);
	style->set_content_margin(SIDE_BOTTOM, 9.0f);
	return style;
}

} // namespace godot
