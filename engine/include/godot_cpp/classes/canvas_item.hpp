#pragma once

#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/color.hpp>

namespace godot {

// The base of every 2D and GUI node. Nothing is drawn: visibility, tints and the material are kept as
// data, and visibility in the tree follows the parent canvas items and the enclosing CanvasLayer.
class CanvasItem : public Node {
	GDCLASS(CanvasItem, Node)

	bool _visible = true;
	Color _modulate = Color(1, 1, 1, 1);
	Color _self_modulate = Color(1, 1, 1, 1);
	int32_t _z_index = 0;
	Ref<Material> _material;

protected:
	static void _bind_methods();

public:
	static const int NOTIFICATION_VISIBILITY_CHANGED = 31;

	// Emits "visibility_changed" and sends NOTIFICATION_VISIBILITY_CHANGED when the flag changes.
	void set_visible(bool p_visible);
	bool is_visible() const { return _visible; }
	bool is_visible_in_tree() const;
	void show() { set_visible(true); }
	void hide() { set_visible(false); }
	void set_modulate(const Color &p_modulate) { _modulate = p_modulate; }
	Color get_modulate() const { return _modulate; }
	void set_self_modulate(const Color &p_self_modulate) { _self_modulate = p_self_modulate; }
	Color get_self_modulate() const { return _self_modulate; }
	void set_z_index(int32_t p_z_index) { _z_index = p_z_index; }
	int32_t get_z_index() const { return _z_index; }
	void set_material(const Ref<Material> &p_material) { _material = p_material; }
	Ref<Material> get_material() const { return _material; }
};

} // namespace godot
