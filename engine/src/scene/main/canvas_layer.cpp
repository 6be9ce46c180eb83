/*
 * Turns a visibility change on a canvas layer into a signal and a notice to the canvas items
 * directly below it, and registers the layer's accessors, properties and signal with ClassDB.
 * Scripts that write the "visible" property reach set_visible through those bindings. Signal
 * listeners run first and the children are collected afterwards, so children added or removed by a
 * listener are already accounted for.
 */
#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>

#include <vector>

namespace godot {

void CanvasLayer::set_visible(bool p_visible) {
	if (_visible == p_visible) {
		return;
	}
	_visible = p_visible;
	emit_signal("visibility_changed");
	// The canvas items below see their visibility in the tree change.
	std::vector<uint64_t> children;
	// Ids are collected instead of walking the live list, because a notified item can run code
	// that frees, moves or adds siblings during the loop. Passing true includes internal children.
	for (int32_t i = 0; i < get_child_count(true); i++) {
		children.push_back(get_child(i, true)->get_instance_id());
	}
	for (uint64_t id : children) {
		CanvasItem *item = Object::cast_to<CanvasItem>(ObjectDB::get_instance(id));
		// A freed child, or one that is no CanvasItem, gives null here; one moved elsewhere
		// meanwhile fails the parent test; one hidden by its own flag is skipped.
		if (item && item->get_parent() == this && item->is_visible()) {
			item->_standin_propagate_visibility_changed();
		}
	}
}

void CanvasLayer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_layer", "layer"), &CanvasLayer::set_layer);
	ClassDB::bind_method(D_METHOD("get_layer"), &CanvasLayer::get_layer);
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &CanvasLayer::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &CanvasLayer::is_visible);
	ClassDB::bind_method(D_METHOD("show"), &CanvasLayer::show);
	ClassDB::bind_method(D_METHOD("hide"), &CanvasLayer::hide);
	ClassDB::bind_method(D_METHOD("set_offset", "offset"), &CanvasLayer::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset"), &CanvasLayer::get_offset);
	ClassDB::bind_method(D_METHOD("set_rotation", "radians"), &CanvasLayer::set_rotation);
	ClassDB::bind_method(D_METHOD("get_rotation"), &CanvasLayer::get_rotation);
	ClassDB::bind_method(D_METHOD("set_scale", "scale"), &CanvasLayer::set_scale);
	ClassDB::bind_method(D_METHOD("get_scale"), &CanvasLayer::get_scale);
	ClassDB::bind_method(D_METHOD("set_follow_viewport", "enable"), &CanvasLayer::set_follow_viewport);
	ClassDB::bind_method(D_METHOD("is_following_viewport"), &CanvasLayer::is_following_viewport);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "layer"), "set_layer", "get_layer");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "rotation"), "set_rotation", "get_rotation");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "scale"), "set_scale", "get_scale");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "follow_viewport_enabled"), "set_follow_viewport", "is_following_viewport");
	ADD_SIGNAL(MethodInfo("visibility_changed"));
}

} // namespace godot
