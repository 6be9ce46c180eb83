#pragma once

#include "interactables/interactable.h"

namespace godot {

class CampCat : public Interactable {
	GDCLASS(CampCat, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
