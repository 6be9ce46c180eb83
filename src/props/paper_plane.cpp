#include "props/paper_plane.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void PaperPlane::_bind_methods() {}

} // namespace godot
