#pragma once

#include "interactables/interactable.h"

namespace godot {

class DockBell : public Interactable {
	GDCLASS(DockBell, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
