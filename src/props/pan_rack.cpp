#include "props/pan_rack.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void PanRack::_bind_methods() {}

} // namespace godot
