#pragma once

#include "interactables/interactable.h"

namespace godot {

class StoneCairn : public Interactable {
	GDCLASS(StoneCairn, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
