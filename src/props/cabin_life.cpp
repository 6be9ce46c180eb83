#include "props/cabin_life.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void CabinLife::_bind_methods() {}

} // namespace godot
