#include "props/bench.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Bench::_bind_methods() {}

} // namespace godot
