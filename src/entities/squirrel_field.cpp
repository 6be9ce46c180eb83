#include "entities/squirrel_field.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void SquirrelField::_bind_methods() {}

} // namespace godot
