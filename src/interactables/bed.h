#pragma once

#include "interactables/interactable.h"

namespace godot {

// The spot in the cabin where the player sleeps the night away. It builds nothing: the cabin's bed is
// scenery, this is where it is used.
class Bed : public Interactable {
	GDCLASS(Bed, Interactable)

public:
	// Set while the player sleeps on this bed; cleared however the sleep ends.
	bool is_sleeping = false;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override;
	void interact(const Vector3 &p_player_pos) override;

	bool get_is_sleeping() const;
	// Ends a sleep begun here; the player calls it when it wakes by its own means.
	void wake_up();
};

} // namespace godot
