#include "props/hammock.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Hammock::_bind_methods() {}

} // namespace godot
