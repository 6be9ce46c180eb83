#include "props/firefly_jar.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void FireflyJar::_bind_methods() {}

} // namespace godot
