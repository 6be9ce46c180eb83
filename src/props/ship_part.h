#pragma once

#include "interactables/interactable.h"

namespace godot {

class ShipPart : public Interactable {
	GDCLASS(ShipPart, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
