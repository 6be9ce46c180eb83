#include "entities/rabbit.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Rabbit::_bind_methods() {}

} // namespace godot
