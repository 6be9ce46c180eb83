#include "props/hay_bales.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void HayBales::_bind_methods() {}

} // namespace godot
