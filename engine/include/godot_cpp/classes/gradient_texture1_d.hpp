#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class Gradient;
class Image;

// A width x 1 texture sampled from a Gradient: pixel i takes the colour at offset i / (width - 1). The
// image is computed when asked for, so it always follows the gradient's current points.
class GradientTexture1D : public Texture2D {
	GDCLASS(GradientTexture1D, Texture2D)

	Ref<Gradient> _gradient;
	int32_t _width = 256;
	bool _use_hdr = false;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	// Out of line, so that the header only names what the generated one names.
	GradientTexture1D();
	~GradientTexture1D() override;

	void set_gradient(const Ref<Gradient> &p_gradient);
	Ref<Gradient> get_gradient() const;
	// 1 to 16384; anything else is an error and no change.
	void set_width(int32_t p_width);
	void set_use_hdr(bool p_enabled);
	bool is_using_hdr() const { return _use_hdr; }

	int32_t _get_width() const override;
	int32_t _get_height() const override;
	bool _has_alpha() const override;
	// RGBA8, or RGBAF with use_hdr; null without a gradient.
	Ref<Image> get_image() const override;
};

} // namespace godot
