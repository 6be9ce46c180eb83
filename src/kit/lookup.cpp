/*
 * Picks the node where a current-scene search starts and passes hints to the director by method
 * name.
 */
#include "kit/lookup.h"

namespace godot {

Node *current_scene_root(const Node *p_node) {
	SceneTree *tree = p_node ? p_node->get_tree() : nullptr;
	if (!tree) {
		return nullptr;
	}
	Node *scene = tree->get_current_scene();
	return scene ? scene : tree->get_root();
}

bool flash_hint(const Node *p_node, const String &p_text, float p_seconds, Lookup p_lookup) {
	// True means the director was found, even if it lacks the method.
	return call_if_present(find_neighbour<Node>(p_node, "GameDirector", p_lookup), "flash_hint", p_text, p_seconds);
}

} // namespace godot
