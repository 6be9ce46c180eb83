#include "props/net_rack.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void NetRack::_bind_methods() {}

} // namespace godot
