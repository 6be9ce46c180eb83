#include "props/chicken_coop.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void ChickenCoop::_bind_methods() {}

} // namespace godot
