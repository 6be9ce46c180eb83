#pragma once

#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class Player;

// What the seats share of holding the player: they poll the physical key E themselves to let go.
bool seat_key_e_down();

// Seats p_player at p_position facing p_yaw: not boating, sitting, still, the swim propeller hidden.
void hold_seated_player(Player *p_player, const Vector3 &p_position, float p_yaw);

// Stands p_player up at p_position (global) with the seats' 0.4 s interact cooldown.
void release_seated_player(Player *p_player, const Vector3 &p_position);

} // namespace godot
