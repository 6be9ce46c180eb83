#include "props/doorstep_box.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void DoorstepBox::_bind_methods() {}

} // namespace godot
