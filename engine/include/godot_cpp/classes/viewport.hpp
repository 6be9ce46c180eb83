#pragma once

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/variant/rect2.hpp>

namespace godot {

class Camera3D;
class Control;
class InputEvent;
class ViewportTexture;
class World3D;

class Viewport : public Node {
	GDCLASS(Viewport, Node)

public:
	enum MSAA {
		MSAA_DISABLED,
		MSAA_2X,
		MSAA_4X,
		MSAA_8X,
		MSAA_MAX,
	};
	enum Scaling3DMode {
		SCALING_3D_MODE_BILINEAR,
		SCALING_3D_MODE_FSR,
		SCALING_3D_MODE_FSR2,
		SCALING_3D_MODE_MAX,
	};

private:
	bool _input_handled = false;
	bool _transparent_bg = false;
	bool _disable_3d = false;
	float _scaling_3d_scale = 1.0f;
	Scaling3DMode _scaling_3d_mode = SCALING_3D_MODE_BILINEAR;
	MSAA _msaa_3d = MSAA_DISABLED;
	Camera3D *_camera_3d = nullptr;
	mutable Ref<ViewportTexture> _texture;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	virtual Vector2i _standin_size() const { return Vector2i(1152, 648); }

public:
	// Out of line, so that the header only names what the generated one names.
	Viewport();
	~Viewport() override;

	Rect2 get_visible_rect() const;
	// Delivers an event to the nodes and the GUI below this viewport.
	void push_input(const Ref<InputEvent> &p_event, bool p_in_local_coords = false);
	void set_input_as_handled() { _input_handled = true; }
	bool is_input_handled() const { return _input_handled; }
	void set_transparent_background(bool p_enable) { _transparent_bg = p_enable; }
	bool has_transparent_background() const { return _transparent_bg; }
	void set_disable_3d(bool p_disable) { _disable_3d = p_disable; }
	bool is_3d_disabled() const { return _disable_3d; }
	void set_scaling_3d_scale(double p_scale) { _scaling_3d_scale = p_scale; }
	double get_scaling_3d_scale() const { return _scaling_3d_scale; }
	void set_scaling_3d_mode(Scaling3DMode p_mode) { _scaling_3d_mode = p_mode; }
	Scaling3DMode get_scaling_3d_mode() const { return _scaling_3d_mode; }
	void set_msaa_3d(MSAA p_msaa) { _msaa_3d = p_msaa; }
	MSAA get_msaa_3d() const { return _msaa_3d; }
	Camera3D *get_camera_3d() const { return _camera_3d; }
	// The physics world, shared with the viewports below this one.
	Ref<World3D> get_world_3d() const;

	STANDIN_INTERNAL()
	void _standin_set_camera_3d(Camera3D *p_camera) { _camera_3d = p_camera; }

public:
	// The same texture on every call.
	Ref<ViewportTexture> get_texture() const;
	// The GUI: the control holding the keyboard focus, the one under the pointer, and the pointer itself.
	Control *gui_get_focus_owner() const;
	Control *gui_get_hovered_control() const;
	void gui_release_focus();
	Vector2 get_mouse_position() const;
};

} // namespace godot

VARIANT_ENUM_CAST(godot::Viewport::MSAA);
VARIANT_ENUM_CAST(godot::Viewport::Scaling3DMode);
