#pragma once

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// Where p_node stands in the world, bit for bit what get_global_position() gives: the global transform
// is its parent's global transform times its own, whose origin is the parent's transform applied to its
// position. Only that origin is worked out, so a node about to be turned and moved again leaves its
// global transform waiting instead of making the whole of it first. Outside the tree the node is asked
// itself, as there it fails with the engine's own error.
inline Vector3 global_origin(const Node3D *p_node) {
	if (!p_node->is_inside_tree()) {
		return p_node->get_global_position();
	}
	const Node3D *parent = p_node->get_parent_node_3d();
	return parent ? parent->get_global_transform().xform(p_node->get_position()) : p_node->get_position();
}

// p_node->look_at(p_target, p_up), turning about the origin above.
inline void look_at_from_origin(Node3D *p_node, const Vector3 &p_target, const Vector3 &p_up) {
	if (!p_node->is_inside_tree()) {
		p_node->look_at(p_target, p_up);
		return;
	}
	p_node->look_at_from_position(global_origin(p_node), p_target, p_up);
}

} // namespace godot
