#include "entities/owl_perch.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void OwlPerch::_bind_methods() {}

} // namespace godot
