/*
 * Decides which control receives an input event, and tracks keyboard focus, mouse capture and
 * hover for each viewport. A mouse event is hit-tested from the front-most root control down,
 * converted to the target's coordinates and then passed up through its parents until one stops it;
 * other events go straight to the focused control. All of this shares one GuiState per viewport,
 * which holds instance ids instead of pointers, so a control freed by a handler resolves to null
 * at the next lookup. Handlers can run in the middle of these functions, so state is written
 * before a notification is sent and objects are looked up again afterwards.
 */
#include "scene/main/viewport_gui.hpp"

#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/viewport.hpp>

#include <algorithm>
#include <map>
#include <vector>

namespace standin {

using namespace godot;

namespace {

// An id of 0 means no control. mouse_focus_mask has one bit for each held button, button n at bit
// n - 1, and mouse_focus lasts until the mask is back to 0. key_event_accepted belongs to the
// event being delivered; despite its name it also stops mouse events from climbing to the parents.
struct GuiState {
	uint64_t key_focus = 0;
	uint64_t mouse_focus = 0;
	uint64_t hovered = 0;
	int64_t mouse_focus_mask = 0;
	bool key_event_accepted = false;
};

// Callers hold references to entries while handlers run. std::map keeps them valid when another
// viewport's entry is inserted; only the clear in gui_reset ends them, so that must not run during
// delivery.
std::map<uint64_t, GuiState> &states() {
	static std::map<uint64_t, GuiState> s;
	return s;
}

// Creates a default entry for a viewport seen for the first time. The const queries further down
// use find instead, so asking adds nothing.
GuiState &state_of(const Viewport *p_viewport) {
	return states()[p_viewport->get_instance_id()];
}

// Gives null for id 0, for a freed object and for an object that is not a Control.
Control *control_of(uint64_t p_id) {
	return p_id ? Object::cast_to<Control>(ObjectDB::get_instance(p_id)) : nullptr;
}

// A starting point for hit testing; layer is 0 for a control without a CanvasLayer.
struct Root {
	Control *control;
	int layer;
	size_t order;
};

// Controls that start a GUI tree: no canvas item above them, or top level. Sub-viewports keep their own.
void collect_roots(Node *p_node, const Viewport *p_viewport, std::vector<Root> &r_roots) {
	// The walk starts at the viewport itself, so only other viewports end it.
	if (p_node != p_viewport && Object::cast_to<Viewport>(p_node)) {
		return;
	}
	if (Control *c = Object::cast_to<Control>(p_node)) {
		if (!c->_standin_parent_item()) {
			const CanvasLayer *layer = c->get_canvas_layer_node();
			r_roots.push_back({ c, layer ? layer->get_layer() : 0, r_roots.size() });
		}
	}
	// The walk goes on below a root as well, because a top-level control deeper down is a root of
	// its own.
	for (int32_t i = 0; i < p_node->get_child_count(true); i++) {
		collect_roots(p_node->get_child(i, true), p_viewport, r_roots);
	}
}

// Hit-tests p_item and its subtree; p_xform maps the parent's coordinates to those of p_global.
// With a parent at (100, 50) and a child at (10, 10), the child's matrix moves by (110, 60), so
// the point (115, 65) is (5, 5) inside the child.
Control *find_at(CanvasItem *p_item, const Vector2 &p_global, const Transform2D &p_xform) {
	if (!p_item->is_visible()) {
		return nullptr;
	}
	Transform2D matrix = p_xform * p_item->get_transform();
	// A matrix with determinant 0, such as from a zero scale, has no inverse, so the item and its
	// children cannot be hit.
	if (matrix.determinant() == 0) {
		return nullptr;
	}
	Control *c = Object::cast_to<Control>(p_item);
	// A clipping control hides what its children draw outside it, so they are tried only when the
	// point is inside; without clipping, children can be hit beyond their parent's area.
	if (!c || !c->is_clipping_contents() || c->_has_point(matrix.affine_inverse().xform(p_global))) {
		// Later siblings are drawn over earlier ones, and children over their parent, hence the
		// backward loop ahead of the item's own test. Top-level children are skipped because
		// collect_roots lists them separately.
		for (int32_t i = p_item->get_child_count(true) - 1; i >= 0; i--) {
			CanvasItem *child = Object::cast_to<CanvasItem>(p_item->get_child(i, true));
			if (!child || child->is_set_as_top_level()) {
				continue;
			}
			if (Control *found = find_at(child, p_global, matrix)) {
				return found;
			}
		}
	}
	// An ignoring control is never the result itself, but its children have already had their
	// chance above.
	if (!c || c->get_mouse_filter() == Control::MOUSE_FILTER_IGNORE) {
		return nullptr;
	}
	if (!c->_has_point(matrix.affine_inverse().xform(p_global))) {
		return nullptr;
	}
	return c;
}

// The topmost control under the point: higher canvas layers first, later roots over earlier ones.
Control *find_control(Viewport *p_viewport, const Vector2 &p_global) {
	std::vector<Root> roots;
	collect_roots(p_viewport, p_viewport, roots);
	// Stable sorting keeps tree order within a layer. Roots A (layer 0), B (layer 1) and C (layer
	// 0) become A, C, B and are tried from the back: B, C, A.
	std::stable_sort(roots.begin(), roots.end(), [](const Root &a, const Root &b) { return a.layer < b.layer; });
	for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
		// find_at checks visibility only from the root downwards, so a hidden ancestor above the
		// root has to be caught here.
		if (!it->control->is_visible_in_tree()) {
			continue;
		}
		if (Control *found = find_at(it->control, p_global, it->control->get_canvas_transform())) {
			return found;
		}
	}
	return nullptr;
}

// A copy of the event in the control's own coordinates.
Ref<InputEvent> localized(const Ref<InputEvent> &p_event, const Transform2D &p_to_local) {
	Ref<InputEvent> copy = p_event->duplicate();
	if (InputEventMouse *mouse = Object::cast_to<InputEventMouse>(copy.ptr())) {
		mouse->set_position(p_to_local.xform(mouse->get_position()));
	}
	if (InputEventMouseMotion *motion = Object::cast_to<InputEventMouseMotion>(copy.ptr())) {
		// Movement and velocity are differences, so they take the scale and rotation but not the
		// offset. With scale 0.5 and offset (-50, -50), position (100, 100) becomes (0, 0) while a
		// movement of (10, 0) becomes (5, 0).
		motion->set_relative(p_to_local.basis_xform(motion->get_relative()));
		motion->set_velocity(p_to_local.basis_xform(motion->get_velocity()));
	}
	return copy;
}

// Gives the event to the control, then to its parents while each lets it pass; true when a control stopped
// or accepted it.
bool call_input(Viewport *p_viewport, Control *p_control, const Ref<InputEvent> &p_event) {
	const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr());
	const bool pointer = mb || Object::cast_to<InputEventMouseMotion>(p_event.ptr());
	// Relies on the four wheel buttons having consecutive values, from up to right.
	const bool scroll = mb && mb->get_button_index() >= MOUSE_BUTTON_WHEEL_UP && mb->get_button_index() <= MOUSE_BUTTON_WHEEL_RIGHT;
	GuiState &state = state_of(p_viewport);
	const uint64_t viewport_id = p_viewport->get_instance_id();
	Ref<InputEvent> ev = p_event;
	uint64_t item_id = p_control->get_instance_id();
	while (CanvasItem *item = Object::cast_to<CanvasItem>(ObjectDB::get_instance(item_id))) {
		if (Control *c = Object::cast_to<Control>(item)) {
			if (c->get_mouse_filter() != Control::MOUSE_FILTER_IGNORE) {
				c->_standin_call_gui_input(ev);
			}
			if (!ObjectDB::get_instance(viewport_id)) {
				return true;
			}
			// The handler may have freed the control or taken it out of the tree, so the pointer
			// is fetched again by id before further use.
			c = Object::cast_to<Control>(ObjectDB::get_instance(item_id));
			if (!c || !c->is_inside_tree() || c->is_set_as_top_level()) {
				break;
			}
			if (state.key_event_accepted) {
				return true;
			}
			// Only pointer events are held back by the stop filter. A wheel event still climbs
			// when the control forces scroll events through.
			if (pointer && c->get_mouse_filter() == Control::MOUSE_FILTER_STOP && !(scroll && c->is_force_pass_scroll_events())) {
				return true;
			}
			item = c;
		}
		if (p_viewport->is_input_handled() || item->is_set_as_top_level()) {
			break;
		}
		CanvasItem *parent = item->_standin_parent_item();
		if (!parent) {
			break;
		}
		// Up into the parent's coordinates.
		if (Object::cast_to<InputEventMouse>(ev.ptr())) {
			// An item at (10, 10) turns its local point (5, 5) into (15, 15) for the parent. Each
			// step makes a new copy, so an event kept by a child's handler does not change.
			ev = localized(ev, item->get_transform());
		}
		item_id = parent->get_instance_id();
	}
	return false;
}

void set_hovered(Viewport *p_viewport, Control *p_control) {
	GuiState &state = state_of(p_viewport);
	const uint64_t id = p_control ? p_control->get_instance_id() : 0;
	if (state.hovered == id) {
		return;
	}
	Control *previous = control_of(state.hovered);
	// Stored before the notifications, so a handler that asks for the hovered control gets the new
	// one. The exit handler may free the new control, hence the lookup before the enter
	// notification.
	state.hovered = id;
	if (previous) {
		previous->notification(Control::NOTIFICATION_MOUSE_EXIT);
	}
	if (p_control && ObjectDB::get_instance(id)) {
		p_control->notification(Control::NOTIFICATION_MOUSE_ENTER);
	}
}

void mouse_button(Viewport *p_viewport, const Ref<InputEventMouseButton> &p_event) {
	GuiState &state = state_of(p_viewport);
	const Vector2 mpos = p_event->get_position();
	// Button 1 gives bit 1 and button 2 gives bit 2. With both held the mask is 3; releasing
	// button 1 leaves 2, so the capture stays until button 2 is released too.
	const int64_t bit = int64_t(1) << (int64_t(p_event->get_button_index()) - 1);
	Control *target = nullptr;
	if (p_event->is_pressed()) {
		// A new target is searched only when no button is held or the capturing control is gone; a
		// second button pressed meanwhile goes to the same control, wherever the pointer is.
		if (state.mouse_focus_mask == 0 || !control_of(state.mouse_focus)) {
			target = find_control(p_viewport, mpos);
			state.mouse_focus = target ? target->get_instance_id() : 0;
			state.mouse_focus_mask = 0;
			// A press on empty space is left unhandled and so goes on to the unhandled input
			// stage.
			if (!target) {
				return;
			}
		} else {
			target = control_of(state.mouse_focus);
		}
		state.mouse_focus_mask |= bit;
		// Only a left press moves the keyboard focus, and it does so before the control receives
		// the press itself.
		if (p_event->get_button_index() == MOUSE_BUTTON_LEFT && target->get_focus_mode() != Control::FOCUS_NONE && state.key_focus != target->get_instance_id()) {
			target->grab_focus();
		}
	} else {
		// The release goes to the control that took the press, even when the pointer has left it.
		target = control_of(state.mouse_focus);
		if (!target) {
			state.mouse_focus = 0;
			state.mouse_focus_mask = 0;
			return;
		}
		state.mouse_focus_mask &= ~bit;
		if (state.mouse_focus_mask == 0) {
			state.mouse_focus = 0;
		}
	}
	if (!target->is_inside_tree() || !target->can_process()) {
		return;
	}
	const Ref<InputEvent> local = localized(p_event, target->get_global_transform_with_canvas().affine_inverse());
	if (call_input(p_viewport, target, local)) {
		p_viewport->set_input_as_handled();
	}
}

void mouse_motion(Viewport *p_viewport, const Ref<InputEventMouseMotion> &p_event) {
	GuiState &state = state_of(p_viewport);
	const Vector2 mpos = p_event->get_position();
	Control *under = find_control(p_viewport, mpos);
	// Hover follows the pointer even while another control holds the capture, so the hovered
	// control and the receiver of the motion can differ.
	set_hovered(p_viewport, under);
	// While a button is held the control that took the press follows the mouse.
	Control *over = control_of(state.mouse_focus);
	if (!over) {
		over = under;
	}
	if (!over || !over->is_inside_tree() || !over->can_process()) {
		return;
	}
	const Ref<InputEvent> local = localized(p_event, over->get_global_transform_with_canvas().affine_inverse());
	if (call_input(p_viewport, over, local)) {
		p_viewport->set_input_as_handled();
	}
}

} // namespace

void gui_input_event(Viewport *p_viewport, const Ref<InputEvent> &p_event) {
	if (!p_viewport || p_event.is_null()) {
		return;
	}
	GuiState &state = state_of(p_viewport);
	// Cleared for each event, or one accepted earlier would count as accepted here.
	state.key_event_accepted = false;
	if (InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr())) {
		mouse_button(p_viewport, Ref<InputEventMouseButton>(mb));
		return;
	}
	if (InputEventMouseMotion *mm = Object::cast_to<InputEventMouseMotion>(p_event.ptr())) {
		mouse_motion(p_viewport, Ref<InputEventMouseMotion>(mm));
		return;
	}
	// Every event other than a mouse button or motion ends up here. It goes to the focused control
	// alone and does not climb to the parents.
	Control *focus = control_of(state.key_focus);
	// A focused control that has been hidden loses the focus at this point, and the event is not
	// delivered to it.
	if (focus && !focus->is_visible_in_tree()) {
		gui_release_focus(focus);
		focus = nullptr;
	}
	if (!focus || !focus->can_process()) {
		return;
	}
	focus->_standin_call_gui_input(p_event);
	if (state_of(p_viewport).key_event_accepted) {
		p_viewport->set_input_as_handled();
	}
}

Control *gui_focus_owner(const Viewport *p_viewport) {
	if (!p_viewport) {
		return nullptr;
	}
	auto it = states().find(p_viewport->get_instance_id());
	return it == states().end() ? nullptr : control_of(it->second.key_focus);
}

Control *gui_hovered_control(const Viewport *p_viewport) {
	if (!p_viewport) {
		return nullptr;
	}
	auto it = states().find(p_viewport->get_instance_id());
	return it == states().end() ? nullptr : control_of(it->second.hovered);
}

void gui_grab_focus(Control *p_control) {
	Viewport *viewport = p_control->get_viewport();
	if (!viewport) {
		return;
	}
	GuiState &state = state_of(viewport);
	const uint64_t id = p_control->get_instance_id();
	if (state.key_focus == id) {
		return;
	}
	Control *previous = control_of(state.key_focus);
	// The new owner is stored before the old one hears of its loss. That exit handler may free
	// p_control or move the focus elsewhere, in which case the enter notification is left out.
	state.key_focus = id;
	if (previous) {
		previous->notification(Control::NOTIFICATION_FOCUS_EXIT);
	}
	if (ObjectDB::get_instance(id) && state_of(viewport).key_focus == id) {
		p_control->notification(Control::NOTIFICATION_FOCUS_ENTER);
	}
}

void gui_release_focus(Control *p_control) {
	Viewport *viewport = p_control->get_viewport();
	if (!viewport) {
		return;
	}
	GuiState &state = state_of(viewport);
	if (state.key_focus != p_control->get_instance_id()) {
		return;
	}
	// Cleared first, so the exit handler sees no focus owner and a nested release returns early.
	state.key_focus = 0;
	p_control->notification(Control::NOTIFICATION_FOCUS_EXIT);
}

void gui_release_viewport_focus(Viewport *p_viewport) {
	if (Control *focus = gui_focus_owner(p_viewport)) {
		gui_release_focus(focus);
	}
}

// Has to run while the control can still reach its viewport, since without one it returns with the
// state unchanged.
void gui_forget_control(Control *p_control) {
	Viewport *viewport = p_control->get_viewport();
	if (!viewport) {
		return;
	}
	const uint64_t id = p_control->get_instance_id();
	GuiState &state = state_of(viewport);
	if (state.mouse_focus == id) {
		state.mouse_focus = 0;
		state.mouse_focus_mask = 0;
	}
	if (state.hovered == id) {
		state.hovered = 0;
		p_control->notification(Control::NOTIFICATION_MOUSE_EXIT);
	}
	gui_release_focus(p_control);
}

void gui_accept_event(Viewport *p_viewport) {
	if (!p_viewport) {
		return;
	}
	// Two flags for two loops: this one stops the climb through the parents in call_input, the
	// handled mark stops the later stages of push_input.
	state_of(p_viewport).key_event_accepted = true;
	p_viewport->set_input_as_handled();
}

void gui_reset() {
	states().clear();
}

} // namespace standin
