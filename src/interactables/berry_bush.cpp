#include "interactables/berry_bush.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void BerryBush::_bind_methods() {}

void BerryBush::_process(double) {}

} // namespace godot
