#pragma once

#include <godot_cpp/classes/control.hpp>

namespace godot {

// Shows its "panel" style box.
class Panel : public Control {
	GDCLASS(Panel, Control)

protected:
	static void _bind_methods() {}
};

} // namespace godot
