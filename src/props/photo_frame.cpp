#include "props/photo_frame.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void PhotoFrame::_bind_methods() {}

} // namespace godot
