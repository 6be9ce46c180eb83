/*
 * Holds the settings of a box drawn from a texture: the margins that divide it, the region used,
 * the stretch of each axis and a tint. As in the other style boxes, the base class handles content
 * margins and calls the override here for sides that have none.
 */
#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/style_box.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>

namespace godot {

class Texture2D;

class StyleBoxTexture : public StyleBox {
	GDCLASS(StyleBoxTexture, StyleBox)

public:
	enum AxisStretchMode {
		AXIS_STRETCH_MODE_STRETCH = 0,
		AXIS_STRETCH_MODE_TILE = 1,
		AXIS_STRETCH_MODE_TILE_FIT = 2,
	};

private:
	struct Data {
		// Copying the struct copies the reference, so both boxes then share one texture unless it
		// is duplicated separately.
		Ref<Texture2D> texture;
		// Indexed by Side, and separate from expand_margin: setting one leaves the other as it
		// was.
		float texture_margin[4] = { 0, 0, 0, 0 };
		float expand_margin[4] = { 0, 0, 0, 0 };
		Rect2 region_rect;
		bool draw_center = true;
		// White is the neutral tint, since multiplying a colour by 1 leaves it unchanged.
		Color modulate = Color(1, 1, 1, 1);
		AxisStretchMode axis_h = AXIS_STRETCH_MODE_STRETCH;
		AxisStretchMode axis_v = AXIS_STRETCH_MODE_STRETCH;
	} _data;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;
	float _standin_style_margin(Side p_side) const override;

public:
	// Out of line, so that the header only names what the generated one names.
	StyleBoxTexture();
	// Texture2D is only forward declared, so the Ref in _data has to be destroyed where the type
	// is complete.
	~StyleBoxTexture() override;

	void set_texture(const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_texture() const;
	void set_texture_margin(Side p_margin, double p_size);
	void set_texture_margin_all(double p_size);
	double get_texture_margin(Side p_margin) const;
	void set_expand_margin(Side p_margin, double p_size);
	void set_expand_margin_all(double p_size);
	double get_expand_margin(Side p_margin) const;
	void set_region_rect(const Rect2 &p_region);
	Rect2 get_region_rect() const { return _data.region_rect; }
	void set_draw_center(bool p_enable);
	bool is_draw_center_enabled() const { return _data.draw_center; }
	void set_h_axis_stretch_mode(AxisStretchMode p_mode);
	AxisStretchMode get_h_axis_stretch_mode() const { return _data.axis_h; }
	void set_v_axis_stretch_mode(AxisStretchMode p_mode);
	AxisStretchMode get_v_axis_stretch_mode() const { return _data.axis_v; }
	void set_modulate(const Color &p_color);
	Color get_modulate() const { return _data.modulate; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::StyleBoxTexture::AxisStretchMode);
