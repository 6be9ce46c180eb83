#pragma once

#include "interactables/interactable.h"

namespace godot {

class Snowman : public Interactable {
	GDCLASS(Snowman, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
