/*
 * Keeps one list of the interactables inside a tree and gives the default answers that subclasses
 * override. Entering the tree appends a node; leaving it or being destroyed removes it. Both take
 * constant time because each node remembers its own index.
 */
#include "interactables/interactable.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

std::vector<Interactable *> &inside_list() {
	static std::vector<Interactable *> list;
	return list;
}

} // namespace

void Interactable::_enter_inside_list() {
	if (inside_index >= 0) {
		return;
	}
	std::vector<Interactable *> &list = inside_list();
	inside_index = int64_t(list.size());
	list.push_back(this);
}

// Moves the last entry into the gap instead of shifting the rest, so the order changes. The node's
// own index is reset last, because when it is itself the last entry the moved index is written to
// it too.
void Interactable::_leave_inside_list() {
	if (inside_index < 0) {
		return;
	}
	std::vector<Interactable *> &list = inside_list();
	Interactable *last = list.back();
	list[size_t(inside_index)] = last;
	last->inside_index = inside_index;
	list.pop_back();
	inside_index = -1;
}

void Interactable::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_prompt"), &Interactable::get_prompt);
	ClassDB::bind_method(D_METHOD("get_interact_pos"), &Interactable::get_interact_pos);
	ClassDB::bind_method(D_METHOD("get_interact_distance"), &Interactable::get_interact_distance);
	ClassDB::bind_method(D_METHOD("interact", "player_pos"), &Interactable::interact);
}

void Interactable::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			_enter_inside_list();
		} break;
		case NOTIFICATION_EXIT_TREE: {
			_leave_inside_list();
		} break;
	}
}

// The list holds raw pointers, so an entry must not outlast its node; after a normal exit from the
// tree this does nothing.
Interactable::~Interactable() {
	_leave_inside_list();
}

const std::vector<Interactable *> &Interactable::get_inside_list() {
	return inside_list();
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
