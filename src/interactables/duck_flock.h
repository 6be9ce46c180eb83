#pragma once

#include "interactables/interactable.h"

namespace godot {

class DuckFlock : public Interactable {
	GDCLASS(DuckFlock, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
