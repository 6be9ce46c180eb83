#include "props/rose_arch.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void RoseArch::_bind_methods() {}

} // namespace godot
