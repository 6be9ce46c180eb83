#include "props/barn_tools.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void BarnTools::_bind_methods() {}

} // namespace godot
