#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/node_path.hpp>

namespace godot {

class Image;

class Viewport;

// The picture of a viewport. The stand-in renders it on the CPU whenever the image is asked for.
class ViewportTexture : public Texture2D {
	GDCLASS(ViewportTexture, Texture2D)

	uint64_t _viewport_id = 0;
	NodePath _viewport_path;

	Viewport *_viewport() const;

protected:
	static void _bind_methods();

public:
	void set_viewport_path_in_scene(const NodePath &p_path) { _viewport_path = p_path; }
	NodePath get_viewport_path_in_scene() const { return _viewport_path; }

	STANDIN_INTERNAL()
	void _standin_set_viewport(Viewport *p_viewport);

public:
	int32_t _get_width() const override;
	int32_t _get_height() const override;
	bool _has_alpha() const override { return false; }
	// An RGBA8 image of the viewport's size, rendered now; null without a viewport or while the harness
	// makes viewport images unavailable.
	Ref<Image> get_image() const override;
};

} // namespace godot
