#include "props/scarecrow.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Scarecrow::_bind_methods() {}

} // namespace godot
