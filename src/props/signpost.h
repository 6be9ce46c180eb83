#pragma once

#include "interactables/interactable.h"

namespace godot {

class Signpost : public Interactable {
	GDCLASS(Signpost, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
