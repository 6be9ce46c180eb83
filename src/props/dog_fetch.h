#pragma once

#include "interactables/interactable.h"

namespace godot {

class DogFetch : public Interactable {
	GDCLASS(DogFetch, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
