#include "props/camp_tent.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void CampTent::_bind_methods() {}

} // namespace godot
