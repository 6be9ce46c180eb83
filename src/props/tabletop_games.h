#pragma once

#include "props/decor_set.h"

namespace godot {

// A still life of small games on a wooden board: tiles, cards, a dice cup, a game box and a spinning top.
class TabletopGames : public Node3D {
	GDCLASS(TabletopGames, Node3D)

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
};

} // namespace godot
