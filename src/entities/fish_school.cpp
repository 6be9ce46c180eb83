#include "entities/fish_school.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void FishSchool::_bind_methods() {}

} // namespace godot
