/*
 * Holds the look of a plain coloured box: fill, border, corners, shadow and smoothing. Callers
 * change it through the setters, while the getters for single values read the struct directly. Its
 * link to layout is _standin_style_margin, which the base class uses for sides without a content
 * margin.
 */
#pragma once

#include <godot_cpp/classes/style_box.hpp>
#include <godot_cpp/variant/color.hpp>

namespace godot {

class StyleBoxFlat : public StyleBox {
	GDCLASS(StyleBoxFlat, StyleBox)

	struct Data {
		Color bg_color = Color(0.6, 0.6, 0.6);
		Color shadow_color = Color(0, 0, 0, 0.6);
		// The three-argument colours are opaque, as alpha defaults to 1; only the shadow starts
		// translucent.
		Color border_color = Color(0.8, 0.8, 0.8);
		// One entry per Side: left, top, right, bottom.
		int32_t border_width[4] = { 0, 0, 0, 0 };
		float expand_margin[4] = { 0, 0, 0, 0 };
		// Indexed by Corner, not Side, so index 1 is the top right corner here but the top edge in
		// the arrays above.
		int32_t corner_radius[4] = { 0, 0, 0, 0 };
		bool draw_center = true;
		bool blend_border = false;
		Vector2 skew;
		bool anti_aliased = true;
		int32_t corner_detail = 8;
		int32_t shadow_size = 0;
		Vector2 shadow_offset;
		float aa_size = 1;
	} _data;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;
	// Content margins start at -1 in the base, so every side relies on this until it is given a
	// margin of 0 or more.
	float _standin_style_margin(Side p_side) const override;

public:
	void set_bg_color(const Color &p_color);
	Color get_bg_color() const { return _data.bg_color; }
	void set_border_color(const Color &p_color);
	Color get_border_color() const { return _data.border_color; }
	void set_border_width_all(int32_t p_width);
	// The four widths can differ, so one number cannot describe them; widths of 1, 2, 3 and 4 give
	// 1.
	int32_t get_border_width_min() const;
	void set_border_width(Side p_margin, int32_t p_width);
	int32_t get_border_width(Side p_margin) const;
	void set_border_blend(bool p_blend);
	bool get_border_blend() const { return _data.blend_border; }
	void set_corner_radius_all(int32_t p_radius);
	void set_corner_radius(Corner p_corner, int32_t p_radius);
	int32_t get_corner_radius(Corner p_corner) const;
	// The size is narrowed from double to float when kept, so compare a value read back with a
	// tolerance.
	void set_expand_margin(Side p_margin, double p_size);
	void set_expand_margin_all(double p_size);
	double get_expand_margin(Side p_margin) const;
	void set_draw_center(bool p_draw_center);
	bool is_draw_center_enabled() const { return _data.draw_center; }
	void set_skew(const Vector2 &p_skew);
	Vector2 get_skew() const { return _data.skew; }
	void set_shadow_color(const Color &p_color);
	Color get_shadow_color() const { return _data.shadow_color; }
	void set_shadow_size(int32_t p_size);
	int32_t get_shadow_size() const { return _data.shadow_size; }
	void set_shadow_offset(const Vector2 &p_offset);
	Vector2 get_shadow_offset() const { return _data.shadow_offset; }
	void set_anti_aliased(bool p_anti_aliased);
	bool is_anti_aliased() const { return _data.anti_aliased; }
	void set_aa_size(double p_size);
	double get_aa_size() const { return _data.aa_size; }
	void set_corner_detail(int32_t p_detail);
	int32_t get_corner_detail() const { return _data.corner_detail; }
};

} // namespace godot
