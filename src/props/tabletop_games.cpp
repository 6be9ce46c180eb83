#include "props/tabletop_games.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void TabletopGames::_bind_methods() {}

} // namespace godot
