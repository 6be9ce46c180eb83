#include "props/sundial.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Sundial::_bind_methods() {}

} // namespace godot
