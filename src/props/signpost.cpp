#include "props/signpost.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Signpost::_bind_methods() {}

} // namespace godot
