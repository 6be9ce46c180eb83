#include "props/sunflowers.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Sunflowers::_bind_methods() {}

} // namespace godot
