#include "entities/deer_meadow.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void DeerMeadow::_bind_methods() {}

} // namespace godot
