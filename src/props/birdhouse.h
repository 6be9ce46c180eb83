#pragma once

#include "interactables/interactable.h"

namespace godot {

class Birdhouse : public Interactable {
	GDCLASS(Birdhouse, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
