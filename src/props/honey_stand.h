#pragma once

#include "interactables/interactable.h"

namespace godot {

class HoneyStand : public Interactable {
	GDCLASS(HoneyStand, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
