#pragma once

#include "interactables/interactable.h"

namespace godot {

class Rowboat : public Interactable {
	GDCLASS(Rowboat, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
