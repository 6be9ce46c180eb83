#pragma once

#include "interactables/interactable.h"

namespace godot {

class Workbench : public Interactable {
	GDCLASS(Workbench, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
