#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

class Gradient;
class Image;

// A width x height texture filled from a Gradient along a line, a circle or a square from fill_from
// to fill_to (in UV units, 0..1 across the texture). The image is computed when asked for.
class GradientTexture2D : public Texture2D {
	GDCLASS(GradientTexture2D, Texture2D)

public:
	enum Fill {
		FILL_LINEAR = 0,
		FILL_RADIAL = 1,
		FILL_SQUARE = 2,
	};
	enum Repeat {
		REPEAT_NONE = 0,
		REPEAT = 1,
		REPEAT_MIRROR = 2,
	};

private:
	Ref<Gradient> _gradient;
	int32_t _width = 64;
	int32_t _height = 64;
	bool _use_hdr = false;
	Fill _fill = FILL_LINEAR;
	Vector2 _fill_from;
	Vector2 _fill_to = Vector2(1, 0);
	Repeat _repeat = REPEAT_NONE;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	// Out of line, so that the header only names what the generated one names.
	GradientTexture2D();
	~GradientTexture2D() override;

	void set_gradient(const Ref<Gradient> &p_gradient);
	Ref<Gradient> get_gradient() const;
	// 1 to 16384; anything else is an error and no change.
	void set_width(int32_t p_width);
	void set_height(int32_t p_height);
	void set_use_hdr(bool p_enabled);
	bool is_using_hdr() const { return _use_hdr; }
	void set_fill(Fill p_fill);
	Fill get_fill() const { return _fill; }
	void set_fill_from(const Vector2 &p_fill_from);
	Vector2 get_fill_from() const { return _fill_from; }
	void set_fill_to(const Vector2 &p_fill_to);
	Vector2 get_fill_to() const { return _fill_to; }
	void set_repeat(Repeat p_repeat);
	Repeat get_repeat() const { return _repeat; }

	STANDIN_INTERNAL()
	// The gradient offset the pixel (x, y) samples, after the repeat rule.
	float _standin_offset_at(int32_t p_x, int32_t p_y) const;

public:
	int32_t _get_width() const override;
	int32_t _get_height() const override;
	bool _has_alpha() const override;
	// RGBA8, or RGBAF with use_hdr; null without a gradient.
	Ref<Image> get_image() const override;
};

} // namespace godot

VARIANT_ENUM_CAST(godot::GradientTexture2D::Fill);
VARIANT_ENUM_CAST(godot::GradientTexture2D::Repeat);
