#include "props/fairy_ring.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void FairyRing::_bind_methods() {}

} // namespace godot
