#include "props/winter_gear.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void WinterGear::_bind_methods() {}

} // namespace godot
