#pragma once

#include "interactables/interactable.h"

namespace godot {

class Millstone : public Interactable {
	GDCLASS(Millstone, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
