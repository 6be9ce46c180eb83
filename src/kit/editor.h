#pragma once

namespace godot {

class Node;

// True while the game's nodes run inside the editor: a node then builds nothing and never processes.
bool in_editor();

// Whether a node entering the tree is about to build itself, so that work it begins for its READY (its
// clips, say) is worth starting: not in the editor, and not ready before (a node that enters again gets
// no second READY).
bool builds_on_entering(const Node *p_node);

} // namespace godot
