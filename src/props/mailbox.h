#pragma once

#include "interactables/interactable.h"

namespace godot {

class Mailbox : public Interactable {
	GDCLASS(Mailbox, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
