#pragma once

#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {
class Control;
class Viewport;
} // namespace godot

namespace standin {

// The GUI side of a viewport's input: the control holding the keyboard focus, the control that took the
// mouse with a button press, and the control under the pointer. Each viewport has its own; entries of
// freed controls or viewports are ignored.

// Routes one event after the nodes' _input: mouse buttons and motion to the topmost visible control under
// the pointer that takes the mouse (or to the one holding the pressed button), keys to the focused control.
// Marks the event handled when a control stops or accepts it.
void gui_input_event(godot::Viewport *p_viewport, const godot::Ref<godot::InputEvent> &p_event);
godot::Control *gui_focus_owner(const godot::Viewport *p_viewport);
godot::Control *gui_hovered_control(const godot::Viewport *p_viewport);
void gui_grab_focus(godot::Control *p_control);
void gui_release_focus(godot::Control *p_control);
void gui_release_viewport_focus(godot::Viewport *p_viewport);
// The control is hidden or leaves the tree: it loses the focus, the mouse and the hover.
void gui_forget_control(godot::Control *p_control);
// accept_event: the event goes no further, not even to the control's parents.
void gui_accept_event(godot::Viewport *p_viewport);
// Drops every viewport's GUI state.
void gui_reset();

} // namespace standin
