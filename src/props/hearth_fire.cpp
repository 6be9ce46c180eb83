#include "props/hearth_fire.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void HearthFire::_bind_methods() {}

} // namespace godot
