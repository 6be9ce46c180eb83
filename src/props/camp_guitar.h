#pragma once

#include "interactables/interactable.h"

namespace godot {

class CampGuitar : public Interactable {
	GDCLASS(CampGuitar, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
