#include "props/ice_hole.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void IceHole::_bind_methods() {}

} // namespace godot
