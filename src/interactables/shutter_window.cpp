#include "interactables/shutter_window.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void ShutterWindow::_bind_methods() {}

void ShutterWindow::_process(double) {}

} // namespace godot
