#include "entities/frog_pond.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void FrogPond::_bind_methods() {}

} // namespace godot
