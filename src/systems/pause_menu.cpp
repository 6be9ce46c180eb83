#include "systems/pause_menu.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void PauseMenu::_bind_methods() {}

} // namespace godot
