#pragma once

#include "interactables/interactable.h"

namespace godot {

class Telescope : public Interactable {
	GDCLASS(Telescope, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
