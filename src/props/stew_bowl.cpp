#include "props/stew_bowl.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void StewBowl::_bind_methods() {}

} // namespace godot
