#include "props/window_sill.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void WindowSill::_bind_methods() {}

} // namespace godot
