#include "props/camp_gear.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void CampGear::_bind_methods() {}

} // namespace godot
