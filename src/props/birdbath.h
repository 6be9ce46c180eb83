#pragma once

#include "interactables/interactable.h"

namespace godot {

class Birdbath : public Interactable {
	GDCLASS(Birdbath, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
