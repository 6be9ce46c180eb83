#pragma once

#include "interactables/interactable.h"

namespace godot {

class Scarecrow : public Interactable {
	GDCLASS(Scarecrow, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
