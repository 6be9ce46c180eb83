#pragma once

#include "interactables/interactable.h"

namespace godot {

class FarmAnimal : public Interactable {
	GDCLASS(FarmAnimal, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
