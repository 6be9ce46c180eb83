#include "props/soccer_ball.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void SoccerBall::_bind_methods() {}

void SoccerBall::_physics_process(double) {}

} // namespace godot
