#pragma once

#include "interactables/interactable.h"

namespace godot {

class HearthFire : public Interactable {
	GDCLASS(HearthFire, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
