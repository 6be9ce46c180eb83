#include "entities/otter.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Otter::_bind_methods() {}

} // namespace godot
