#pragma once

#include "interactables/interactable.h"

namespace godot {

class PorchLights : public Interactable {
	GDCLASS(PorchLights, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
