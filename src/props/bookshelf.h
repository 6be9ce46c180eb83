#pragma once

#include "interactables/interactable.h"

namespace godot {

class Bookshelf : public Interactable {
	GDCLASS(Bookshelf, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
