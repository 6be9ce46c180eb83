#include "props/pumpkins.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Pumpkins::_bind_methods() {}

} // namespace godot
