#include "entities/bird_feeder.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void BirdFeeder::_bind_methods() {}

} // namespace godot
