#include "world/ice_surface.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void IceSurface::_bind_methods() {}

} // namespace godot
