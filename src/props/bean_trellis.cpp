#include "props/bean_trellis.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void BeanTrellis::_bind_methods() {}

} // namespace godot
