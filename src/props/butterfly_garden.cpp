#include "props/butterfly_garden.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void ButterflyGarden::_bind_methods() {}

} // namespace godot
