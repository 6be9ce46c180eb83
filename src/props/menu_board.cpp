#include "props/menu_board.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void MenuBoard::_bind_methods() {}

} // namespace godot
