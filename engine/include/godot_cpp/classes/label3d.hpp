/*
 * Holds the settings of a text label in 3D: text and font, layout, colours, and material-like
 * options such as billboarding and alpha cut. Simple values are stored by inline setters; the
 * font, sizes, enums, priorities and flags go through setters defined out of line. The enums are
 * registered for Variant use at the end, outside the namespace.
 */
#pragma once

#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/text_server.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

// Font stays incomplete here, so members that copy or release the Ref<Font> have to be defined
// where the full class is known.
class Font;

// Text in 3D space, kept as data: nothing is shaped or drawn, and the software renderer skips it.
class Label3D : public GeometryInstance3D {
	GDCLASS(Label3D, GeometryInstance3D)

public:
	enum DrawFlags {
		// These are positions in _flags and not bits, so they cannot be combined with |:
		// FLAG_DOUBLE_SIDED | FLAG_DISABLE_DEPTH_TEST is 3, which is FLAG_FIXED_SIZE. Set them one
		// at a time.
		FLAG_SHADED = 0,
		FLAG_DOUBLE_SIDED = 1,
		FLAG_DISABLE_DEPTH_TEST = 2,
		FLAG_FIXED_SIZE = 3,
		// The number of flags, used as the size of _flags; a new flag goes before it and needs a
		// default in that array.
		FLAG_MAX = 4,
	};
	enum AlphaCutMode {
		ALPHA_CUT_DISABLED = 0,
		ALPHA_CUT_DISCARD = 1,
		ALPHA_CUT_OPAQUE_PREPASS = 2,
		ALPHA_CUT_HASH = 3,
	};

private:
	String _text;
	Ref<Font> _font;
	int32_t _font_size = 32;
	int32_t _outline_size = 12;
	// Size of one font pixel in world units: with the defaults, a 32 pixel font is 32 * 0.005 =
	// 0.16 units high and the 500 pixel width spans 2.5 units.
	float _pixel_size = 0.005f;
	Vector2 _offset;
	Color _modulate = Color(1, 1, 1, 1);
	Color _outline_modulate = Color(0, 0, 0, 1);
	int32_t _render_priority = 0;
	// One below the text's default of 0, so that the outline sorts behind the letters. The two
	// priorities are separate fields; moving the text to another priority calls for moving the
	// outline as well.
	int32_t _outline_render_priority = -1;
	HorizontalAlignment _horizontal_alignment = HORIZONTAL_ALIGNMENT_CENTER;
	VerticalAlignment _vertical_alignment = VERTICAL_ALIGNMENT_CENTER;
	bool _uppercase = false;
	float _line_spacing = 0.0f;
	// In pixels like the font size, and so scaled by _pixel_size; it is not a length in world
	// units.
	float _width = 500.0f;
	String _language;
	// In DrawFlags order: only FLAG_DOUBLE_SIDED, index 1, starts switched on.
	bool _flags[FLAG_MAX] = { false, true, false, false };
	BaseMaterial3D::BillboardMode _billboard_mode = BaseMaterial3D::BILLBOARD_DISABLED;
	AlphaCutMode _alpha_cut = ALPHA_CUT_DISABLED;
	// The threshold goes with the discard mode and the hash scale below with the hash mode; both
	// keep their values while another mode is chosen.
	float _alpha_scissor_threshold = 0.5f;
	float _alpha_hash_scale = 1.0f;
	BaseMaterial3D::TextureFilter _texture_filter = BaseMaterial3D::TEXTURE_FILTER_LINEAR_WITH_MIPMAPS;

protected:
	static void _bind_methods();

public:
	// Out of line, so that the header only names what the generated one names.
	~Label3D() override;

	Label3D();

	void set_text(const String &p_text) { _text = p_text; }
	String get_text() const { return _text; }
	// Null means the engine's default font.
	void set_font(const Ref<Font> &p_font);
	// Out of line because returning the Ref by value copies it, which takes a reference on the
	// font and needs the complete type.
	Ref<Font> get_font() const;
	void set_font_size(int32_t p_size);
	int32_t get_font_size() const { return _font_size; }
	void set_outline_size(int32_t p_size);
	int32_t get_outline_size() const { return _outline_size; }
	void set_pixel_size(double p_size);
	double get_pixel_size() const { return _pixel_size; }
	void set_offset(const Vector2 &p_offset) { _offset = p_offset; }
	Vector2 get_offset() const { return _offset; }
	void set_modulate(const Color &p_color) { _modulate = p_color; }
	Color get_modulate() const { return _modulate; }
	void set_outline_modulate(const Color &p_color) { _outline_modulate = p_color; }
	Color get_outline_modulate() const { return _outline_modulate; }
	void set_render_priority(int32_t p_priority);
	int32_t get_render_priority() const { return _render_priority; }
	void set_outline_render_priority(int32_t p_priority);
	int32_t get_outline_render_priority() const { return _outline_render_priority; }
	void set_horizontal_alignment(HorizontalAlignment p_alignment);
	HorizontalAlignment get_horizontal_alignment() const { return _horizontal_alignment; }
	void set_vertical_alignment(VerticalAlignment p_alignment);
	VerticalAlignment get_vertical_alignment() const { return _vertical_alignment; }
	void set_uppercase(bool p_uppercase) { _uppercase = p_uppercase; }
	bool is_uppercase() const { return _uppercase; }
	void set_line_spacing(double p_spacing) { _line_spacing = p_spacing; }
	double get_line_spacing() const { return _line_spacing; }
	void set_width(double p_width) { _width = p_width; }
	double get_width() const { return _width; }
	void set_language(const String &p_language) { _language = p_language; }
	String get_language() const { return _language; }
	// p_flag is an index into _flags, so valid values run from 0 to FLAG_MAX - 1; FLAG_MAX itself
	// is one past the end.
	void set_draw_flag(DrawFlags p_flag, bool p_enable);
	bool get_draw_flag(DrawFlags p_flag) const;
	void set_billboard_mode(BaseMaterial3D::BillboardMode p_mode);
	BaseMaterial3D::BillboardMode get_billboard_mode() const { return _billboard_mode; }
	void set_alpha_cut_mode(AlphaCutMode p_mode);
	AlphaCutMode get_alpha_cut_mode() const { return _alpha_cut; }
	void set_alpha_scissor_threshold(double p_threshold) { _alpha_scissor_threshold = p_threshold; }
	double get_alpha_scissor_threshold() const { return _alpha_scissor_threshold; }
	void set_alpha_hash_scale(double p_scale) { _alpha_hash_scale = p_scale; }
	double get_alpha_hash_scale() const { return _alpha_hash_scale; }
	void set_texture_filter(BaseMaterial3D::TextureFilter p_filter);
	BaseMaterial3D::TextureFilter get_texture_filter() const { return _texture_filter; }
};

} // namespace godot

// The casts let bound methods take and return these enums as Variants. They specialise godot-cpp
// templates, so they stand at global scope after the class is complete.
VARIANT_ENUM_CAST(godot::Label3D::DrawFlags);
VARIANT_ENUM_CAST(godot::Label3D::AlphaCutMode);
