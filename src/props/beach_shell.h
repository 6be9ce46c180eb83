#pragma once

#include "interactables/interactable.h"

namespace godot {

class BeachShell : public Interactable {
	GDCLASS(BeachShell, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
