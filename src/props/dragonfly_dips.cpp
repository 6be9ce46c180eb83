#include "props/dragonfly_dips.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void DragonflyDips::_bind_methods() {}

} // namespace godot
