#include "props/clothesline.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Clothesline::_bind_methods() {}

} // namespace godot
