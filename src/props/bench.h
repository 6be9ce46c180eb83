#pragma once

#include "interactables/interactable.h"

namespace godot {

class Bench : public Interactable {
	GDCLASS(Bench, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
