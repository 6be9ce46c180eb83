#include "props/picnic_spot.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void PicnicSpot::_bind_methods() {}

} // namespace godot
