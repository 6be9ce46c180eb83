#include "kit/editor.h"

#include <godot_cpp/classes/engine.hpp>

namespace godot {

bool in_editor() {
	return Engine::get_singleton()->is_editor_hint();
}

} // namespace godot
