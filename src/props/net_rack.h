#pragma once

#include "interactables/interactable.h"

namespace godot {

class NetRack : public Interactable {
	GDCLASS(NetRack, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
