#pragma once

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/scene_tree.hpp>

#include <cstdint>

namespace standin {

// What nodes need of their tree without going through the public API.
struct SceneTreeInternal {
	static void node_entered(godot::SceneTree *p_tree, godot::Node *p_node);
	static void node_exited(godot::SceneTree *p_tree, godot::Node *p_node);
	static godot::Node *root_node(godot::SceneTree *p_tree);
	static bool is_paused(godot::SceneTree *p_tree);
	static double process_delta(godot::SceneTree *p_tree);
	static double physics_delta(godot::SceneTree *p_tree);
	static void queue_delete(godot::SceneTree *p_tree, godot::Node *p_node);
	static void queue_orphan_delete(godot::Node *p_node);
	static void flush_orphans();
};

} // namespace standin
