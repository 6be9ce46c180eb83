#include "entities/morning_glory.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void MorningGlory::_bind_methods() {}

} // namespace godot
