#include "world/kelp_field.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void KelpField::_bind_methods() {}

} // namespace godot
