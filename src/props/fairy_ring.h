#pragma once

#include "interactables/interactable.h"

namespace godot {

class FairyRing : public Interactable {
	GDCLASS(FairyRing, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
