#include "props/stone_cairn.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void StoneCairn::_bind_methods() {}

} // namespace godot
