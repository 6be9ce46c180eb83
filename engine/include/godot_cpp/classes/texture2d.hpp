#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

class Image;

class Texture2D : public Texture {
	GDCLASS(Texture2D, Texture)

protected:
	static void _bind_methods();

public:
	// What a concrete texture provides; the base is an empty texture.
	virtual int32_t _get_width() const;
	virtual int32_t _get_height() const;
	virtual bool _has_alpha() const;
	virtual bool _is_pixel_opaque(int32_t p_x, int32_t p_y) const;

	int32_t get_width() const { return _get_width(); }
	int32_t get_height() const { return _get_height(); }
	Vector2 get_size() const;
	bool has_alpha() const { return _has_alpha(); }
	// A new image of the texture's contents (null when it has none). Engine textures override it.
	virtual Ref<Image> get_image() const;
};

} // namespace godot
