#include "entities/leaf_drift.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void LeafDrift::_bind_methods() {}

} // namespace godot
