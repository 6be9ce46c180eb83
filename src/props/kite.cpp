#include "props/kite.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Kite::_bind_methods() {}

} // namespace godot
