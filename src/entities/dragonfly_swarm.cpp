#include "entities/dragonfly_swarm.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void DragonflySwarm::_bind_methods() {}

} // namespace godot
