#pragma once

#include "interactables/interactable.h"

namespace godot {

class Sprinkler : public Interactable {
	GDCLASS(Sprinkler, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
