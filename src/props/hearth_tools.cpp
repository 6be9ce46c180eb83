#include "props/hearth_tools.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void HearthTools::_bind_methods() {}

} // namespace godot
