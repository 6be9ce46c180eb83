#include "entities/butterfly_swarm.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void ButterflySwarm::_bind_methods() {}

} // namespace godot
