#include "entities/dandelion_field.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void DandelionField::_bind_methods() {}

} // namespace godot
