#include "props/fishing_gear.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void FishingGear::_bind_methods() {}

} // namespace godot
