#include "props/crate_stack.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void CrateStack::_bind_methods() {}

} // namespace godot
