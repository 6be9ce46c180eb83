#pragma once

#include "interactables/interactable.h"

#include <cstdint>

namespace godot {

class ShellField;

// One shell on the beach, spawned by its ShellField. E picks it up; a taken shell is hidden and belongs
// to no group, so neither the player's scan nor the director's marker finds it.
class BeachShell : public Interactable {
	GDCLASS(BeachShell, Interactable)

public:
	ShellField *owner_field = nullptr;
	// Position in the field's list, west to east.
	int32_t index = 0;
	bool collected = false;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override;
	bool requires_line_of_sight() const override;
	void interact(const Vector3 &p_player_pos) override;

	void set_collected(bool p_collected);
};

} // namespace godot
