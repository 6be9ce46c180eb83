#include "entities/snail_patch.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void SnailPatch::_bind_methods() {}

} // namespace godot
