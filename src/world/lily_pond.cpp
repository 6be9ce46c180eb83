#include "world/lily_pond.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void LilyPond::_bind_methods() {}

} // namespace godot
