#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/viewport.hpp>

#include "core/bind_setget.hpp"
#include "core/input/input_internal.hpp"
#include "scene/main/viewport_gui.hpp"

namespace godot {

Rect2 Viewport::get_visible_rect() const {
	Vector2i size = _standin_size();
	return Rect2(Vector2(), Vector2(real_t(size.x), real_t(size.y)));
}

Control *Viewport::gui_get_focus_owner() const {
	return standin::gui_focus_owner(this);
}

Control *Viewport::gui_get_hovered_control() const {
	return standin::gui_hovered_control(this);
}

void Viewport::gui_release_focus() {
	standin::gui_release_viewport_focus(this);
}

Vector2 Viewport::get_mouse_position() const {
	return standin::input_mouse_position();
}

void Viewport::_bind_methods() {
	ClassDB::bind_method(D_METHOD("gui_get_focus_owner"), &Viewport::gui_get_focus_owner);
	ClassDB::bind_method(D_METHOD("gui_get_hovered_control"), &Viewport::gui_get_hovered_control);
	ClassDB::bind_method(D_METHOD("gui_release_focus"), &Viewport::gui_release_focus);
	ClassDB::bind_method(D_METHOD("get_mouse_position"), &Viewport::get_mouse_position);
	ClassDB::bind_method(D_METHOD("get_visible_rect"), &Viewport::get_visible_rect);
	ClassDB::bind_method(D_METHOD("set_input_as_handled"), &Viewport::set_input_as_handled);
	ClassDB::bind_method(D_METHOD("is_input_handled"), &Viewport::is_input_handled);
	ClassDB::bind_method(D_METHOD("get_camera_3d"), &Viewport::get_camera_3d);
	STANDIN_BIND_PROPERTY(Viewport, BOOL, "transparent_bg", set_transparent_background, has_transparent_background)
	STANDIN_BIND_PROPERTY(Viewport, BOOL, "disable_3d", set_disable_3d, is_3d_disabled)
	STANDIN_BIND_PROPERTY(Viewport, FLOAT, "scaling_3d_scale", set_scaling_3d_scale, get_scaling_3d_scale)
	STANDIN_BIND_PROPERTY(Viewport, INT, "scaling_3d_mode", set_scaling_3d_mode, get_scaling_3d_mode)
	STANDIN_BIND_PROPERTY(Viewport, INT, "msaa_3d", set_msaa_3d, get_msaa_3d)
}

} // namespace godot
