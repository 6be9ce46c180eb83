#pragma once

#include "interactables/interactable.h"

namespace godot {

class WishLanternDock : public Interactable {
	GDCLASS(WishLanternDock, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
