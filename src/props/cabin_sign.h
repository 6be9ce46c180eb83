#pragma once

#include "interactables/interactable.h"

namespace godot {

class CabinSign : public Interactable {
	GDCLASS(CabinSign, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
