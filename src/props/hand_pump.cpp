#include "props/hand_pump.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void HandPump::_bind_methods() {}

} // namespace godot
