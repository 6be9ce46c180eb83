#pragma once

#include "interactables/interactable.h"

namespace godot {

class Rowboat : public Interactable {
	GDCLASS(Rowboat, Interactable)

public:
	// Heading about the vertical (the bow points along (sin yaw, 0, cos yaw)) and the signed speed along
	// the bow in m/s; the rower's pose reads both.
	float yaw = 0.0f;
	float speed = 0.0f;

protected:
	static void _bind_methods();
};

} // namespace godot
