/*
 * Writes the player's seat state straight into its fields, for code that seats a player and later
 * lets them go. Neither function checks the player pointer, so callers must pass a live one.
 */
#include "props/seat_hold.h"

#include "entities/player.h"

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/input.hpp>

namespace godot {

namespace {

constexpr float STAND_UP_COOLDOWN = 0.4f;

} // namespace

bool seat_key_e_down() {
	Input *input = Input::get_singleton();
	return input && input->is_key_pressed(KEY_E);
}

void hold_seated_player(Player *p_player, const Vector3 &p_position, float p_yaw) {
	p_player->is_boating = false;
	p_player->is_sitting = true;
	p_player->seat_position = p_position;
	p_player->seat_yaw = p_yaw;
	p_player->set_velocity(Vector3());
	if (p_player->swim_propeller) {
		p_player->swim_propeller->set_visible(false);
	}
}

// Clears lying as well as sitting, a flag that hold_seated_player never sets.
void release_seated_player(Player *p_player, const Vector3 &p_position) {
	p_player->set_global_position(p_position);
	p_player->interact_cooldown = STAND_UP_COOLDOWN;
	p_player->is_sitting = false;
	p_player->is_lying = false;
}

} // namespace godot
