#include "interactables/well.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Well::_bind_methods() {}

void Well::_process(double) {}

} // namespace godot
