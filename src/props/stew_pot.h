#pragma once

#include "interactables/interactable.h"

namespace godot {

class StewPot : public Interactable {
	GDCLASS(StewPot, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
