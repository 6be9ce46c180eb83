#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/canvas_layer.hpp>

#include "core/bind_setget.hpp"

namespace godot {

void CanvasItem::set_visible(bool p_visible) {
	if (_visible == p_visible) {
		return;
	}
	_visible = p_visible;
	notification(NOTIFICATION_VISIBILITY_CHANGED);
	emit_signal("visibility_changed");
}

bool CanvasItem::is_visible_in_tree() const {
	if (!is_inside_tree()) {
		return false;
	}
	for (const Node *n = this; n; n = n->get_parent()) {
		if (const CanvasItem *item = Object::cast_to<CanvasItem>(n)) {
			if (!item->is_visible()) {
				return false;
			}
			continue;
		}
		// A canvas layer ends the chain of canvas items: it hides or shows all of them.
		if (const CanvasLayer *layer = Object::cast_to<CanvasLayer>(n)) {
			return layer->is_visible();
		}
		return true;
	}
	return true;
}

void CanvasItem::_bind_methods() {
	STANDIN_BIND_PROPERTY(CanvasItem, BOOL, "visible", set_visible, is_visible)
	ClassDB::bind_method(D_METHOD("is_visible_in_tree"), &CanvasItem::is_visible_in_tree);
	ClassDB::bind_method(D_METHOD("show"), &CanvasItem::show);
	ClassDB::bind_method(D_METHOD("hide"), &CanvasItem::hide);
	STANDIN_BIND_PROPERTY(CanvasItem, COLOR, "modulate", set_modulate, get_modulate)
	STANDIN_BIND_PROPERTY(CanvasItem, COLOR, "self_modulate", set_self_modulate, get_self_modulate)
	STANDIN_BIND_PROPERTY(CanvasItem, INT, "z_index", set_z_index, get_z_index)
	STANDIN_BIND_PROPERTY(CanvasItem, OBJECT, "material", set_material, get_material)
	ADD_SIGNAL(MethodInfo("visibility_changed"));
}

} // namespace godot
