#include "props/jar_lights.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void JarLights::_bind_methods() {}

} // namespace godot
