#include "props/wooden_toys.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void WoodenToys::_bind_methods() {}

} // namespace godot
