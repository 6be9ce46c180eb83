#include "entities/woodpecker.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Woodpecker::_bind_methods() {}

} // namespace godot
