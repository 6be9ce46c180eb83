#pragma once

#include "interactables/interactable.h"

namespace godot {

class BreadOven : public Interactable {
	GDCLASS(BreadOven, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
