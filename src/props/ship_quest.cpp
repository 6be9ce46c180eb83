#include "props/ship_quest.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void ShipQuest::_bind_methods() {}

} // namespace godot
