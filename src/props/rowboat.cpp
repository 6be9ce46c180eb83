#include "props/rowboat.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Rowboat::_bind_methods() {}

} // namespace godot
