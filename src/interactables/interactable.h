#pragma once

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <vector>

namespace godot {

// Base of everything the player can use with the interact key. The player's scan walks the group
// "interactables"; each subclass joins it at READY and overrides what it needs.
class Interactable : public Node3D {
	GDCLASS(Interactable, Node3D)

	// This one's place in the list of those inside a tree; -1 outside every tree.
	int64_t inside_index = -1;

	void _enter_inside_list();
	void _leave_inside_list();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	~Interactable();

	// Every Interactable inside a tree, in no particular order, whether it is in the group or not, so the
	// player's scan need not copy the group each frame.
	static const std::vector<Interactable *> &get_inside_list();

	virtual String get_prompt() const;
	virtual Vector3 get_interact_pos() const;
	virtual float get_interact_distance() const;
	virtual bool requires_line_of_sight() const;
	virtual void interact(const Vector3 &p_player_pos);
};

// Binds the five operations again on T, from T's own _bind_methods, so that a call by name reaches T's
// overrides.
template <class T>
void bind_interactable_operations() {
	ClassDB::bind_method(D_METHOD("get_prompt"), &T::get_prompt);
	ClassDB::bind_method(D_METHOD("get_interact_pos"), &T::get_interact_pos);
	ClassDB::bind_method(D_METHOD("get_interact_distance"), &T::get_interact_distance);
	ClassDB::bind_method(D_METHOD("requires_line_of_sight"), &T::requires_line_of_sight);
	ClassDB::bind_method(D_METHOD("interact", "player_pos"), &T::interact);
}

} // namespace godot
