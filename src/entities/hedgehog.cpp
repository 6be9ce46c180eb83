#include "entities/hedgehog.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Hedgehog::_bind_methods() {}

} // namespace godot
