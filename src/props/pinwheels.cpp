#include "props/pinwheels.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Pinwheels::_bind_methods() {}

} // namespace godot
