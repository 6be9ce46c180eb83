/*
 * Passes input events through a viewport's nodes and GUI in a fixed order of stages, and hands out
 * the viewport's 3D world, its texture and its focus and hover queries. push_input clears the
 * handled flag and then runs the stages; between and inside them that flag decides whether the
 * event goes on. Focus and hover are kept by the GUI functions in namespace standin, so the
 * methods for them only forward. Worlds sit in one map shared by all viewports, where a nested
 * viewport resolves to the entry of the outermost one.
 */
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/classes/viewport_texture.hpp>
#include <godot_cpp/classes/world3d.hpp>

#include "core/bind_setget.hpp"
#include "core/input/input_internal.hpp"
#include "scene/main/viewport_gui.hpp"

#include <unordered_map>
#include <vector>

namespace godot {

namespace {

// Worlds by the instance id of the viewport that owns them. Never destroyed at exit, so no world outlives
// the object database; a world whose viewport is gone is dropped at the next lookup.
std::unordered_map<uint64_t, Ref<World3D>> &worlds() {
	static auto *map = new std::unordered_map<uint64_t, Ref<World3D>>();
	return *map;
}

// Appends the node and then its subtree, parents before children and siblings in order. Passing
// true includes internal children; the count and the lookup must agree on it, or the indexes would
// not match.
void collect_nodes(Node *p_node, std::vector<Node *> &r_nodes) {
	r_nodes.push_back(p_node);
	const int32_t count = p_node->get_child_count(true);
	for (int32_t i = 0; i < count; i++) {
		collect_nodes(p_node->get_child(i, true), r_nodes);
	}
}

enum InputCall {
	CALL_INPUT,
	CALL_UNHANDLED_KEY_INPUT,
	CALL_UNHANDLED_INPUT,
};

// The last node in tree order hears the event first; a handled event goes no further.
void call_nodes(Viewport *p_viewport, const Ref<InputEvent> &p_event, InputCall p_call) {
	SceneTree *tree = p_viewport->get_tree();
	std::vector<Node *> nodes;
	collect_nodes(p_viewport, nodes);
	// Handlers may free or move nodes while the event travels, so the walk keeps instance ids and
	// looks each one up again just before use.
	std::vector<uint64_t> ids;
	for (Node *n : nodes) {
		ids.push_back(n->get_instance_id());
	}
	// For a viewport with children A and B, where A has a child A1, the list is viewport, A, A1,
	// B, and the calls go B, A1, A, viewport.
	for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
		if (p_viewport->is_input_handled()) {
			return;
		}
		Node *n = Object::cast_to<Node>(ObjectDB::get_instance(*it));
		// Skips a node that an earlier handler freed or took out of this tree, and one that may
		// not process now, for example because the tree is paused.
		if (!n || n->get_tree() != tree || !n->can_process()) {
			continue;
		}
		switch (p_call) {
			case CALL_INPUT:
				if (n->is_processing_input()) {
					n->_input(p_event);
				}
				break;
			case CALL_UNHANDLED_KEY_INPUT:
				if (n->is_processing_unhandled_key_input()) {
					n->_unhandled_key_input(p_event);
				}
				break;
			case CALL_UNHANDLED_INPUT:
				if (n->is_processing_unhandled_input()) {
					n->_unhandled_input(p_event);
				}
				break;
		}
	}
}

} // namespace

Rect2 Viewport::get_visible_rect() const {
	Vector2i size = _standin_size();
	return Rect2(Vector2(), Vector2(real_t(size.x), real_t(size.y)));
}

// The nodes' _input first, then the GUI, then unhandled key input (keys only) and unhandled input, each
// only while nobody has marked the event handled.
void Viewport::push_input(const Ref<InputEvent> &p_event, bool) {
	// Both checks come before the flag is cleared, so a rejected call leaves it as it was.
	ERR_FAIL_COND(p_event.is_null());
	ERR_FAIL_COND(!is_inside_tree());
	// The flag may still be set from the previous event, which would stop every stage of this one.
	_input_handled = false;
	call_nodes(this, p_event, CALL_INPUT);
	if (!_input_handled) {
		standin::gui_input_event(this, p_event);
	}
	if (!_input_handled && Object::cast_to<InputEventKey>(p_event.ptr())) {
		call_nodes(this, p_event, CALL_UNHANDLED_KEY_INPUT);
	}
	if (!_input_handled) {
		call_nodes(this, p_event, CALL_UNHANDLED_INPUT);
	}
}

Ref<World3D> Viewport::get_world_3d() const {
	const Viewport *owner = this;
	// Climbs to the top without stopping at the first viewport found, so owner ends up as the
	// outermost one and a sub-viewport shares the world of the viewport that contains it.
	for (Node *n = get_parent(); n; n = n->get_parent()) {
		if (const Viewport *vp = Object::cast_to<Viewport>(n)) {
			owner = vp;
		}
	}
	std::unordered_map<uint64_t, Ref<World3D>> &map = worlds();
	for (auto it = map.begin(); it != map.end();) {
		// erase returns the next valid iterator, which makes it possible to drop entries while
		// walking the map.
		it = ObjectDB::get_instance(it->first) ? std::next(it) : map.erase(it);
	}
	// operator[] adds an empty Ref for an owner seen for the first time; holding it by reference
	// makes instantiate fill the map's own entry.
	Ref<World3D> &world = map[owner->get_instance_id()];
	if (world.is_null()) {
		world.instantiate();
	}
	return world;
}

Ref<ViewportTexture> Viewport::get_texture() const {
	// Made on the first request and kept, so later calls return the same texture. The const_cast
	// is there because this method is const while the texture is given a non-const viewport.
	if (_texture.is_null()) {
		_texture.instantiate();
		_texture->_standin_set_viewport(const_cast<Viewport *>(this));
	}
	return _texture;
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
	ClassDB::bind_method(D_METHOD("get_texture"), &Viewport::get_texture);
}

Viewport::Viewport() = default;

Viewport::~Viewport() = default;

} // namespace godot
