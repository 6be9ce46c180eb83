#pragma once

#include "interactables/interactable.h"

namespace godot {

class CheckersTable : public Interactable {
	GDCLASS(CheckersTable, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
