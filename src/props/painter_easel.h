#pragma once

#include "interactables/interactable.h"

namespace godot {

class PainterEasel : public Interactable {
	GDCLASS(PainterEasel, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
