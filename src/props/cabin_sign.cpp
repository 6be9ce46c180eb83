#include "props/cabin_sign.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void CabinSign::_bind_methods() {}

} // namespace godot
