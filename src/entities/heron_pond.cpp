#include "entities/heron_pond.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void HeronPond::_bind_methods() {}

} // namespace godot
