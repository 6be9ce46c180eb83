#include "props/checkers_table.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void CheckersTable::_bind_methods() {}

} // namespace godot
