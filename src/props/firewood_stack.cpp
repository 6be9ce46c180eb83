#include "props/firewood_stack.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void FirewoodStack::_bind_methods() {}

} // namespace godot
