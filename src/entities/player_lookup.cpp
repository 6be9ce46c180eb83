/*
 * Tries the cheap direct child first and then searches the subtree with owned off, so nodes added
 * from code are found too.
 */
#include "entities/player_lookup.h"

#include "entities/player.h"

namespace godot {

Player *find_player_beside(const Node *p_node) {
	Node *parent = p_node ? p_node->get_parent() : nullptr;
	if (!parent) {
		return nullptr;
	}
	if (Player *player = Object::cast_to<Player>(parent->get_node_or_null(NodePath("Player")))) {
		return player;
	}
	return Object::cast_to<Player>(parent->find_child("Player", true, false));
}

} // namespace godot
