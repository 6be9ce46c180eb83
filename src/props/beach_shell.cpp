/*
 * Offers a shell for pickup and leaves the decision to the field that owns it. interact only
 * reports the shell's index and the player's position; set_collected is what changes the flag, the
 * visibility and the groups together.
 */
#include "props/beach_shell.h"

#include "kit/editor.h"
#include "props/shell_field.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void BeachShell::_bind_methods() {
	bind_interactable_operations<BeachShell>();
}

void BeachShell::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// Both groups are joined here without a look at collected, so set_collected(true) has
			// to come after ready to last.
			add_to_group("interactables");
			add_to_group("beach_shells");
		} break;
	}
}

String BeachShell::get_prompt() const {
	return collected ? String() : String::utf8("按 E 拾起贝壳");
}

Vector3 BeachShell::get_interact_pos() const {
	return get_global_position() + Vector3(0.0f, 0.08f, 0.0f);
}

float BeachShell::get_interact_distance() const {
	return 2.2f;
}

bool BeachShell::requires_line_of_sight() const {
	return false;
}

void BeachShell::interact(const Vector3 &p_player_pos) {
	if (!collected && owner_field) {
		owner_field->collect_shell(index, p_player_pos);
	}
}

void BeachShell::set_collected(bool p_collected) {
	collected = p_collected;
	set_visible(!p_collected);
	if (p_collected) {
		// Joining a group twice or leaving one not joined does nothing in the engine, so setting
		// the same state again is harmless.
		remove_from_group("interactables");
		remove_from_group("beach_shells");
	} else {
		add_to_group("interactables");
		add_to_group("beach_shells");
	}
}

} // namespace godot
