#include "systems/game_director.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void GameDirector::_bind_methods() {}

} // namespace godot
