#include "props/swing_set.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void SwingSet::_bind_methods() {}

} // namespace godot
