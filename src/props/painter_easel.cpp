#include "props/painter_easel.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void PainterEasel::_bind_methods() {}

} // namespace godot
