#pragma once

#include "interactables/interactable.h"

namespace godot {

class SwingSet : public Interactable {
	GDCLASS(SwingSet, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
