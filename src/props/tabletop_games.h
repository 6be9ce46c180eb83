#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

// A still life of small games on a wooden board: tiles, cards, a dice cup, a game box and a spinning top.
class TabletopGames : public Node3D {
	GDCLASS(TabletopGames, Node3D)

public:
	static constexpr int ITEM_TYPES = 5;

	int get_item_types() const { return ITEM_TYPES; }

private:
	// Built once at READY; the set never processes.
	void build();

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
