#pragma once

#include "interactables/interactable.h"

namespace godot {

class MenuBoard : public Interactable {
	GDCLASS(MenuBoard, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
