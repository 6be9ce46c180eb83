/*
 * Toggles the player's sleep and keeps a flag that must agree with it. Interacting starts or ends
 * the sleep through the Player found in the current scene, while wake_up only ends one. Since the
 * player calls back into wake_up, the flag is changed before the player is told.
 */
#include "interactables/bed.h"

#include "entities/player/player.h"
#include "kit/editor.h"
#include "kit/lookup.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Bed::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_prompt"), &Bed::get_prompt);
	ClassDB::bind_method(D_METHOD("get_interact_pos"), &Bed::get_interact_pos);
	ClassDB::bind_method(D_METHOD("get_interact_distance"), &Bed::get_interact_distance);
	ClassDB::bind_method(D_METHOD("interact", "player_pos"), &Bed::interact);
	ClassDB::bind_method(D_METHOD("get_is_sleeping"), &Bed::get_is_sleeping);
	ClassDB::bind_method(D_METHOD("wake_up"), &Bed::wake_up);
}

void Bed::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
		} break;
		default:
			break;
	}
}

String Bed::get_prompt() const {
	return String::utf8(is_sleeping ? "按 E 起床" : "按 E 上床睡觉 (度过时光)");
}

Vector3 Bed::get_interact_pos() const {
	return get_global_position() + Vector3(0.0f, 0.45f, 0.0f);
}

float Bed::get_interact_distance() const {
	return 2.2f;
}

void Bed::interact(const Vector3 &) {
	Player *player = find_in_current_scene<Player>(this, "Player");
	// Without a player the flag stays as it was, so the bed never claims a sleeper that is not
	// there.
	if (!player) {
		return;
	}
	if (is_sleeping) {
		// Cleared first: the player's stop_sleep calls wake_up on every sleeping bed.
		is_sleeping = false;
		player->stop_sleep();
	} else {
		is_sleeping = true;
		player->start_sleep(get_global_position(), get_global_rotation().y);
	}
}

bool Bed::get_is_sleeping() const {
	return is_sleeping;
}

void Bed::wake_up() {
	if (!is_sleeping) {
		return;
	}
	// Clearing the flag before stop_sleep makes the nested wake_up return at the check above,
	// which ends the recursion. The flag is cleared even if no player is found.
	is_sleeping = false;
	if (Player *player = find_in_current_scene<Player>(this, "Player")) {
		player->stop_sleep();
	}
}

} // namespace godot
