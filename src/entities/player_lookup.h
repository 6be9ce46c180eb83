#pragma once

#include <godot_cpp/classes/node.hpp>

namespace godot {

class Player;

// The player beside p_node: its parent's child "Player", else the first node of that name below the
// parent; null when there is none or it is not a Player.
Player *find_player_beside(const Node *p_node);

} // namespace godot
