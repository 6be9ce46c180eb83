#include "props/bicycle.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Bicycle::_bind_methods() {}

} // namespace godot
