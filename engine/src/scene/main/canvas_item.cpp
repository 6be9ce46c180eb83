/*
 * Holds the state shared by 2D items and derives visibility, transforms and colour from their
 * place in the tree. Transforms and modulation climb through _standin_parent_item(), which stops
 * at top-level items, while visibility follows the real parents and ignores that flag. A
 * visibility change travels down as a notification, and _notification() turns it into a signal.
 * Canvas coordinates come from the nearest CanvasLayer, and the mouse functions invert those
 * transforms. Most other setters just store a value.
 */
#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/display_server.hpp>
#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/bind_setget.hpp"

namespace godot {

namespace {

// The offset is set as the origin, so it is neither scaled nor rotated: scale 2 and offset (10, 0)
// take (5, 0) to (20, 0).
Transform2D layer_transform(const CanvasLayer *p_layer) {
	Transform2D xform;
	xform.set_rotation_and_scale(p_layer->get_rotation(), p_layer->get_scale());
	xform.set_origin(p_layer->get_offset());
	return xform;
}

} // namespace

void CanvasItem::_draw() {}

// Null for top-level items and for items whose direct parent isn't a CanvasItem, so a plain Node
// in between cuts the inheritance of transform and colour.
CanvasItem *CanvasItem::_standin_parent_item() const {
	if (_top_level) {
		return nullptr;
	}
	return Object::cast_to<CanvasItem>(get_parent());
}

// Under a hidden parent nothing changes on screen, so this item alone is notified, and neither its
// children nor "hidden" are involved. Otherwise the change is passed down first and "hidden"
// follows.
void CanvasItem::set_visible(bool p_visible) {
	if (_visible == p_visible) {
		return;
	}
	_visible = p_visible;
	const CanvasItem *parent = Object::cast_to<CanvasItem>(get_parent());
	const CanvasLayer *layer = Object::cast_to<CanvasLayer>(get_parent());
	// A CanvasLayer parent counts by its own flag; any other parent, or none, counts as visible.
	const bool parent_visible = parent ? parent->is_visible_in_tree() : (layer ? layer->is_visible() : true);
	if (!parent_visible) {
		notification(NOTIFICATION_VISIBILITY_CHANGED);
		return;
	}
	_standin_propagate_visibility_changed();
	if (!p_visible) {
		emit_signal("hidden");
	}
}

// Handlers may free or move nodes, so children are collected as ids before any of them is
// notified, and each is looked up again when its turn comes.
void CanvasItem::_standin_propagate_visibility_changed() {
	const uint64_t id = get_instance_id();
	notification(NOTIFICATION_VISIBILITY_CHANGED);
	// The notification may have freed this item, so no member is touched before this check.
	if (!ObjectDB::get_instance(id)) {
		return;
	}
	const int32_t count = get_child_count(true);
	std::vector<uint64_t> children;
	for (int32_t i = 0; i < count; i++) {
		children.push_back(get_child(i, true)->get_instance_id());
	}
	for (uint64_t child_id : children) {
		CanvasItem *child = Object::cast_to<CanvasItem>(ObjectDB::get_instance(child_id));
		// Skips children that were freed or moved away meanwhile, and those hidden by their own
		// flag, whose visibility on screen didn't change.
		if (child && child->get_parent() == this && child->_visible) {
			child->_standin_propagate_visibility_changed();
		}
	}
}

// Climbs until something decides: a hidden item gives false, a CanvasLayer answers with its own
// flag, and any other node ends the walk with true. An item below a plain Node therefore stays
// visible even if a CanvasItem above that Node is hidden.
bool CanvasItem::is_visible_in_tree() const {
	if (!is_inside_tree()) {
		return false;
	}
	const Node *n = this;
	while (n) {
		if (const CanvasItem *item = Object::cast_to<CanvasItem>(n)) {
			if (!item->_visible) {
				return false;
			}
		} else if (const CanvasLayer *layer = Object::cast_to<CanvasLayer>(n)) {
			return layer->is_visible();
		} else {
			return true;
		}
		n = n->get_parent();
	}
	return true;
}

void CanvasItem::queue_redraw() {}

// Later siblings are drawn over earlier ones, so the last index is the front. Without a parent
// nothing happens.
void CanvasItem::move_to_front() {
	Node *parent = get_parent();
	if (parent) {
		parent->move_child(this, parent->get_child_count(true) - 1);
	}
}

// Detaches the item from its parent's transform and modulation, but not from its visibility.
void CanvasItem::set_as_top_level(bool p_enable) {
	_top_level = p_enable;
}

void CanvasItem::set_light_mask(int32_t p_light_mask) {
	_light_mask = uint32_t(p_light_mask);
}

void CanvasItem::set_modulate(const Color &p_modulate) {
	_modulate = p_modulate;
}

void CanvasItem::set_self_modulate(const Color &p_self_modulate) {
	_self_modulate = p_self_modulate;
}

void CanvasItem::set_z_index(int32_t p_z_index) {
	// The rendering server's limits.
	ERR_FAIL_COND(p_z_index < -4096 || p_z_index > 4096);
	_z_index = p_z_index;
}

void CanvasItem::set_z_as_relative(bool p_enable) {
	_z_relative = p_enable;
}

void CanvasItem::set_y_sort_enabled(bool p_enabled) {
	_y_sort = p_enabled;
}

void CanvasItem::set_draw_behind_parent(bool p_enable) {
	_behind_parent = p_enable;
}

CanvasItem::CanvasItem() = default;

// Defaulted here, where material.hpp is included, because releasing the _material reference needs
// the complete type.
CanvasItem::~CanvasItem() = default;

Ref<Material> CanvasItem::get_material() const {
	return _material;
}

void CanvasItem::set_material(const Ref<Material> &p_material) {
	_material = p_material;
}

void CanvasItem::set_use_parent_material(bool p_enable) {
	_use_parent_material = p_enable;
}

// The MAX constant is an exclusive bound, so it is itself rejected with an error and the old mode
// stays. The two texture setters below follow the same rule.
void CanvasItem::set_clip_children_mode(ClipChildrenMode p_mode) {
	ERR_FAIL_INDEX(int(p_mode), int(CLIP_CHILDREN_MAX));
	_clip_children = p_mode;
}

void CanvasItem::set_texture_filter(TextureFilter p_mode) {
	ERR_FAIL_INDEX(int(p_mode), int(TEXTURE_FILTER_MAX));
	_texture_filter = p_mode;
}

void CanvasItem::set_texture_repeat(TextureRepeat p_mode) {
	ERR_FAIL_INDEX(int(p_mode), int(TEXTURE_REPEAT_MAX));
	_texture_repeat = p_mode;
}

Transform2D CanvasItem::get_transform() const {
	return Transform2D();
}

// The parent's transform stands on the left, so the item's own is applied first. A parent moved by
// (100, 0) and a child by (10, 0) add up to (110, 0).
Transform2D CanvasItem::get_global_transform() const {
	const CanvasItem *parent = _standin_parent_item();
	if (parent) {
		return parent->get_global_transform() * get_transform();
	}
	return get_transform();
}

// Starts at the parent and stops at the first Viewport, so a layer outside a nested viewport
// doesn't affect items inside it.
CanvasLayer *CanvasItem::get_canvas_layer_node() const {
	const Node *n = get_parent();
	while (n) {
		if (CanvasLayer *layer = Object::cast_to<CanvasLayer>(const_cast<Node *>(n))) {
			return layer;
		}
		if (Object::cast_to<Viewport>(n)) {
			return nullptr;
		}
		n = n->get_parent();
	}
	return nullptr;
}

// Identity if no layer is found.
Transform2D CanvasItem::get_canvas_transform() const {
	const CanvasLayer *layer = get_canvas_layer_node();
	return layer ? layer_transform(layer) : Transform2D();
}

Transform2D CanvasItem::get_viewport_transform() const {
	return get_canvas_transform();
}

// Goes from item space to the canvas and then through the layer, read from right to left.
Transform2D CanvasItem::get_global_transform_with_canvas() const {
	return get_canvas_transform() * get_global_transform();
}

// Needs the tree to find its viewport; outside it, an error is reported and an empty rectangle
// returned.
Rect2 CanvasItem::get_viewport_rect() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Rect2());
	return get_viewport()->get_visible_rect();
}

// Undoes the layer's transform alone: with a layer offset of (0, 50), a pointer at (30, 80) gives
// (30, 30).
Vector2 CanvasItem::get_global_mouse_position() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Vector2());
	const Vector2 mouse = Vector2(DisplayServer::get_singleton()->mouse_get_position());
	return get_canvas_transform().affine_inverse().xform(mouse);
}

// Also undoes the item's own global transform, so an item at (10, 10) in that same layer gets (20,
// 20).
Vector2 CanvasItem::get_local_mouse_position() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Vector2());
	const Vector2 mouse = Vector2(DisplayServer::get_singleton()->mouse_get_position());
	return get_global_transform_with_canvas().affine_inverse().xform(mouse);
}

Color CanvasItem::_standin_final_modulate() const {
	Color result = _modulate;
	for (const CanvasItem *item = _standin_parent_item(); item; item = item->_standin_parent_item()) {
		result = result * item->_modulate;
	}
	return result * _self_modulate;
}

// Emitting here covers both paths of set_visible() as well as items reached by propagation.
void CanvasItem::_notification(int p_what) {
	if (p_what == NOTIFICATION_VISIBILITY_CHANGED) {
		emit_signal("visibility_changed");
	}
}

void CanvasItem::_bind_methods() {
	STANDIN_BIND_SETGET(set_visible, is_visible, "visible")
	ClassDB::bind_method(D_METHOD("is_visible_in_tree"), &CanvasItem::is_visible_in_tree);
	ClassDB::bind_method(D_METHOD("show"), &CanvasItem::show);
	ClassDB::bind_method(D_METHOD("hide"), &CanvasItem::hide);
	ClassDB::bind_method(D_METHOD("queue_redraw"), &CanvasItem::queue_redraw);
	ClassDB::bind_method(D_METHOD("move_to_front"), &CanvasItem::move_to_front);
	STANDIN_BIND_SETGET(set_as_top_level, is_set_as_top_level, "enable")
	STANDIN_BIND_SETGET(set_light_mask, get_light_mask, "light_mask")
	STANDIN_BIND_SETGET(set_modulate, get_modulate, "modulate")
	STANDIN_BIND_SETGET(set_self_modulate, get_self_modulate, "self_modulate")
	STANDIN_BIND_SETGET(set_z_index, get_z_index, "z_index")
	STANDIN_BIND_SETGET(set_z_as_relative, is_z_relative, "enable")
	STANDIN_BIND_SETGET(set_y_sort_enabled, is_y_sort_enabled, "enabled")
	STANDIN_BIND_SETGET(set_draw_behind_parent, is_draw_behind_parent_enabled, "enable")
	STANDIN_BIND_SETGET(set_material, get_material, "material")
	STANDIN_BIND_SETGET(set_use_parent_material, get_use_parent_material, "enable")
	STANDIN_BIND_SETGET(set_clip_children_mode, get_clip_children_mode, "mode")
	STANDIN_BIND_SETGET(set_texture_filter, get_texture_filter, "mode")
	STANDIN_BIND_SETGET(set_texture_repeat, get_texture_repeat, "mode")
	ClassDB::bind_method(D_METHOD("get_transform"), &CanvasItem::get_transform);
	ClassDB::bind_method(D_METHOD("get_global_transform"), &CanvasItem::get_global_transform);
	ClassDB::bind_method(D_METHOD("get_global_transform_with_canvas"), &CanvasItem::get_global_transform_with_canvas);
	ClassDB::bind_method(D_METHOD("get_canvas_transform"), &CanvasItem::get_canvas_transform);
	ClassDB::bind_method(D_METHOD("get_viewport_transform"), &CanvasItem::get_viewport_transform);
	ClassDB::bind_method(D_METHOD("get_viewport_rect"), &CanvasItem::get_viewport_rect);
	ClassDB::bind_method(D_METHOD("get_global_mouse_position"), &CanvasItem::get_global_mouse_position);
	ClassDB::bind_method(D_METHOD("get_local_mouse_position"), &CanvasItem::get_local_mouse_position);
	ClassDB::bind_method(D_METHOD("get_canvas_layer_node"), &CanvasItem::get_canvas_layer_node);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "modulate"), "set_modulate", "get_modulate");
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "self_modulate"), "set_self_modulate", "get_self_modulate");
	// The property's name differs from its accessors, so scripts use show_behind_parent while C++
	// uses the draw_behind_parent methods.
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "show_behind_parent"), "set_draw_behind_parent", "is_draw_behind_parent_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "top_level"), "set_as_top_level", "is_set_as_top_level");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "clip_children"), "set_clip_children_mode", "get_clip_children_mode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "light_mask"), "set_light_mask", "get_light_mask");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "texture_filter"), "set_texture_filter", "get_texture_filter");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "texture_repeat"), "set_texture_repeat", "get_texture_repeat");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "z_index"), "set_z_index", "get_z_index");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "z_as_relative"), "set_z_as_relative", "is_z_relative");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "y_sort_enabled"), "set_y_sort_enabled", "is_y_sort_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "material", PROPERTY_HINT_RESOURCE_TYPE, "Material"), "set_material", "get_material");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "use_parent_material"), "set_use_parent_material", "get_use_parent_material");

	ADD_SIGNAL(MethodInfo("draw"));
	ADD_SIGNAL(MethodInfo("visibility_changed"));
	ADD_SIGNAL(MethodInfo("hidden"));
	ADD_SIGNAL(MethodInfo("item_rect_changed"));

	// Exposed so that scripts can compare the number they get in _notification() with a name.
	BIND_CONSTANT(NOTIFICATION_TRANSFORM_CHANGED);
	BIND_CONSTANT(NOTIFICATION_LOCAL_TRANSFORM_CHANGED);
	BIND_CONSTANT(NOTIFICATION_DRAW);
	BIND_CONSTANT(NOTIFICATION_VISIBILITY_CHANGED);
	BIND_CONSTANT(NOTIFICATION_ENTER_CANVAS);
	BIND_CONSTANT(NOTIFICATION_EXIT_CANVAS);
	BIND_CONSTANT(NOTIFICATION_WORLD_2D_CHANGED);
}

} // namespace godot
