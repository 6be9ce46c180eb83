#pragma once

#include "interactables/interactable.h"

namespace godot {

class HandPump : public Interactable {
	GDCLASS(HandPump, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
