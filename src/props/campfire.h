#pragma once

#include "interactables/interactable.h"

namespace godot {

class Campfire : public Interactable {
	GDCLASS(Campfire, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
