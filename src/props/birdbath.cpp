#include "props/birdbath.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Birdbath::_bind_methods() {}

} // namespace godot
