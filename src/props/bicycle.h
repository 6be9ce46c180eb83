#pragma once

#include "interactables/interactable.h"

namespace godot {

class Bicycle : public Interactable {
	GDCLASS(Bicycle, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
