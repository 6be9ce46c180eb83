#pragma once

#include "interactables/interactable.h"

namespace godot {

class RockingChair : public Interactable {
	GDCLASS(RockingChair, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
