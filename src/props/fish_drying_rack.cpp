#include "props/fish_drying_rack.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void FishDryingRack::_bind_methods() {}

} // namespace godot
