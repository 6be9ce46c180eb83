#pragma once

#include "interactables/interactable.h"

namespace godot {

class StewBowl : public Interactable {
	GDCLASS(StewBowl, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
