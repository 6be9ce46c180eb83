#pragma once

#include "interactables/interactable.h"

namespace godot {

class Hammock : public Interactable {
	GDCLASS(Hammock, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
