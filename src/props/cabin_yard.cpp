#include "props/cabin_yard.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void CabinYard::_bind_methods() {}

} // namespace godot
