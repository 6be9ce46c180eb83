#include "props/cricket_chorus.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void CricketChorus::_bind_methods() {}

} // namespace godot
