#pragma once

#include "interactables/interactable.h"

namespace godot {

class FarmPlot : public Interactable {
	GDCLASS(FarmPlot, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
