#include "props/birdhouse.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Birdhouse::_bind_methods() {}

} // namespace godot
