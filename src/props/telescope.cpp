#include "props/telescope.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Telescope::_bind_methods() {}

} // namespace godot
