#pragma once

#include "interactables/interactable.h"

namespace godot {

class MusicBox : public Interactable {
	GDCLASS(MusicBox, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
