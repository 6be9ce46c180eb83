#pragma once

#include "interactables/interactable.h"

namespace godot {

class FireflyJar : public Interactable {
	GDCLASS(FireflyJar, Interactable)

protected:
	static void _bind_methods();
};

} // namespace godot
