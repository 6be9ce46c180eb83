#include "props/rocking_chair.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void RockingChair::_bind_methods() {}

} // namespace godot
