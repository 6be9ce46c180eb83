#pragma once

#include "interactables/interactable.h"

namespace godot {

class GardenGnome : public Interactable {
	GDCLASS(GardenGnome, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
