#include "props/stew_pot.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void StewPot::_bind_methods() {}

} // namespace godot
