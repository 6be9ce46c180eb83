#include "props/soccer_field.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void SoccerField::_bind_methods() {}

} // namespace godot
