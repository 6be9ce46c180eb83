#pragma once

#include "interactables/interactable.h"

namespace godot {

class CompostBin : public Interactable {
	GDCLASS(CompostBin, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
