#include "props/umbrella_stand.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void UmbrellaStand::_bind_methods() {}

} // namespace godot
