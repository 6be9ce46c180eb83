#pragma once

#include "interactables/interactable.h"

namespace godot {

class Clothesline : public Interactable {
	GDCLASS(Clothesline, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
