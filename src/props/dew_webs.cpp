#include "props/dew_webs.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void DewWebs::_bind_methods() {}

} // namespace godot
