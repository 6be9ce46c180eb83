#pragma once

#include "interactables/interactable.h"

namespace godot {

class Bed : public Interactable {
	GDCLASS(Bed, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
