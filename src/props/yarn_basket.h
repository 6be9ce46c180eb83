#pragma once

#include "interactables/interactable.h"

namespace godot {

class YarnBasket : public Interactable {
	GDCLASS(YarnBasket, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
