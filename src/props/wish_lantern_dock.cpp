#include "props/wish_lantern_dock.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void WishLanternDock::_bind_methods() {}

} // namespace godot
