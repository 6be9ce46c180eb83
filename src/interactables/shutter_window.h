#pragma once

#include "interactables/interactable.h"

namespace godot {

class ShutterWindow : public Interactable {
	GDCLASS(ShutterWindow, Interactable)

protected:
	static void _bind_methods();

public:
	void _process(double p_delta) override;
};

} // namespace godot
