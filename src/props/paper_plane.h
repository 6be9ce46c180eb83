#pragma once

#include "interactables/interactable.h"

namespace godot {

class PaperPlane : public Interactable {
	GDCLASS(PaperPlane, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
