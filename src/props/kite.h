#pragma once

#include "interactables/interactable.h"

namespace godot {

class Kite : public Interactable {
	GDCLASS(Kite, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
