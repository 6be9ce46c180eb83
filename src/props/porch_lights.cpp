#include "props/porch_lights.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void PorchLights::_bind_methods() {}

} // namespace godot
