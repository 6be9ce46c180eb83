#pragma once

#include "interactables/interactable.h"

namespace godot {

// The wardrobe with a mirror door in the cabin: each press dresses the player in the next of the four
// costumes. Its counter is its own and is not saved, so after a restart the first press picks the second
// costume whatever the player wears.
class Wardrobe : public Interactable {
	GDCLASS(Wardrobe, Interactable)

public:
	static constexpr int COSTUME_COUNT = 4;
	static const char *const COSTUME_NAMES[COSTUME_COUNT];

	int costume = 0;

private:
	void build();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override;
	void interact(const Vector3 &p_player_pos) override;

	int get_costume() const;
};

} // namespace godot
