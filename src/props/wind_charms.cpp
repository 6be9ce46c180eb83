#include "props/wind_charms.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void WindCharms::_bind_methods() {}

} // namespace godot
