#pragma once

#include "interactables/interactable.h"

namespace godot {

class Sundial : public Interactable {
	GDCLASS(Sundial, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
