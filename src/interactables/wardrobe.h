#pragma once

#include "interactables/interactable.h"

namespace godot {

class Wardrobe : public Interactable {
	GDCLASS(Wardrobe, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
