#pragma once

#include "interactables/interactable.h"

namespace godot {

class PaperBoat : public Interactable {
	GDCLASS(PaperBoat, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
