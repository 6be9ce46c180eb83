#include "props/icicle_field.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void IcicleField::_bind_methods() {}

} // namespace godot
