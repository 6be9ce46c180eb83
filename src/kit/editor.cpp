/*
 * Tells whether nodes run in the editor and whether a node's first ready is still ahead.
 */
#include "kit/editor.h"

#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/node.hpp>

namespace godot {

bool in_editor() {
	return Engine::get_singleton()->is_editor_hint();
}

bool builds_on_entering(const Node *p_node) {
	return !in_editor() && !p_node->is_node_ready();
}

} // namespace godot
