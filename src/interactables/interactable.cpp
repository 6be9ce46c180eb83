#include "interactables/interactable.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Interactable::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_prompt"), &Interactable::get_prompt);
	ClassDB::bind_method(D_METHOD("get_interact_pos"), &Interactable::get_interact_pos);
	ClassDB::bind_method(D_METHOD("get_interact_distance"), &Interactable::get_interact_distance);
	ClassDB::bind_method(D_METHOD("interact", "player_pos"), &Interactable::interact);
}

String Interactable::get_prompt() const {
	return String();
}

Vector3 Interactable::get_interact_pos() const {
	return get_global_position();
}

float Interactable::get_interact_distance() const {
	return 2.2f;
}

bool Interactable::requires_line_of_sight() const {
	return true;
}

void Interactable::interact(const Vector3 &) {}

} // namespace godot
