#include "props/sprinkler.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Sprinkler::_bind_methods() {}

} // namespace godot
