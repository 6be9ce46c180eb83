#include "props/beach_finds.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void BeachFinds::_bind_methods() {}

} // namespace godot
