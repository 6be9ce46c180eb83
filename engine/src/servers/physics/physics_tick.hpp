#pragma once

// The frame loop's hooks into the physics server.

namespace godot {
class SceneTree;
}

namespace standin {

// Start of a physics tick: the previous server step's rigid body states reach their nodes.
void physics_sync_states(godot::SceneTree *p_tree);
// After the tick's physics processing and deferred calls: one server step, unless paused or in the editor.
void physics_server_step(godot::SceneTree *p_tree, double p_delta);

} // namespace standin
