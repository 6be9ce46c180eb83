#pragma once

#include "interactables/interactable.h"

namespace godot {

class FishDryingRack : public Interactable {
	GDCLASS(FishDryingRack, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
