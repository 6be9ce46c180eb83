#pragma once

#include "interactables/interactable.h"

namespace godot {

class ChickenCoop : public Interactable {
	GDCLASS(ChickenCoop, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
