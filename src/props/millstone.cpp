#include "props/millstone.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Millstone::_bind_methods() {}

} // namespace godot
