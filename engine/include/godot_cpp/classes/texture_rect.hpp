/*
 * Describes a control that shows a texture: the texture itself, how it bears on the control's
 * size, how it is stretched and whether it is mirrored. The setters are defined out of line, while
 * the plain getters just return the stored fields. The class also hooks into Control through its
 * notification handler and its minimum size override.
 */
#pragma once

#include <godot_cpp/classes/control.hpp>

namespace godot {

class Texture2D;

class TextureRect : public Control {
	GDCLASS(TextureRect, Control)

public:
	enum ExpandMode {
		EXPAND_KEEP_SIZE = 0,
		EXPAND_IGNORE_SIZE = 1,
		EXPAND_FIT_WIDTH = 2,
		EXPAND_FIT_WIDTH_PROPORTIONAL = 3,
		EXPAND_FIT_HEIGHT = 4,
		EXPAND_FIT_HEIGHT_PROPORTIONAL = 5,
	};
	enum StretchMode {
		STRETCH_SCALE = 0,
		STRETCH_TILE = 1,
		STRETCH_KEEP = 2,
		STRETCH_KEEP_CENTERED = 3,
		STRETCH_KEEP_ASPECT = 4,
		STRETCH_KEEP_ASPECT_CENTERED = 5,
		STRETCH_KEEP_ASPECT_COVERED = 6,
	};

private:
	// Texture2D is only forward declared in this header, so get_texture, which copies the
	// reference, is defined out of line, unlike the getters of the plain fields.
	Ref<Texture2D> _texture;
	ExpandMode _expand_mode = EXPAND_KEEP_SIZE;
	StretchMode _stretch_mode = STRETCH_SCALE;
	bool _flip_h = false;
	bool _flip_v = false;

protected:
	static void _bind_methods();
	void _notification(int p_what);
	Vector2 _standin_minimum_size() const override;

public:
	// Out of line, so that the header only names what the generated one names.
	TextureRect();
	~TextureRect() override;
	void set_texture(const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_texture() const;
	void set_expand_mode(ExpandMode p_expand_mode);
	ExpandMode get_expand_mode() const { return _expand_mode; }
	void set_stretch_mode(StretchMode p_stretch_mode);
	StretchMode get_stretch_mode() const { return _stretch_mode; }
	void set_flip_h(bool p_enable);
	bool is_flipped_h() const { return _flip_h; }
	void set_flip_v(bool p_enable);
	bool is_flipped_v() const { return _flip_v; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::TextureRect::ExpandMode);
VARIANT_ENUM_CAST(godot::TextureRect::StretchMode);
