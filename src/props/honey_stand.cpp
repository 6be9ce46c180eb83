#include "props/honey_stand.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void HoneyStand::_bind_methods() {}

} // namespace godot
