#include "props/kitchen_shelf.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void KitchenShelf::_bind_methods() {}

} // namespace godot
