#include "props/ship_part.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void ShipPart::_bind_methods() {}

} // namespace godot
