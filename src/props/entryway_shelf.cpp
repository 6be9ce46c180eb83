#include "props/entryway_shelf.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void EntrywayShelf::_bind_methods() {}

} // namespace godot
