#pragma once

#include "interactables/interactable.h"

namespace godot {

class ShipQuest : public Interactable {
	GDCLASS(ShipQuest, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
