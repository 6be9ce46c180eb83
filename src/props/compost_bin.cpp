#include "props/compost_bin.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void CompostBin::_bind_methods() {}

} // namespace godot
