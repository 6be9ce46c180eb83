#include "props/bread_oven.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void BreadOven::_bind_methods() {}

} // namespace godot
