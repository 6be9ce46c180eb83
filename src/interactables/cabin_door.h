#pragma once

#include "interactables/hinged_part.h"
#include "interactables/interactable.h"

namespace godot {

// The cabin's front door: a frame and a leaf hinged on the doorway's −x edge that always swings away
// from the player. Decorations elsewhere hang on the leaf by its path "Pivot/Panel", so those names and
// the leaf's place are fixed.
class CabinDoor : public Interactable {
	GDCLASS(CabinDoor, Interactable)

public:
	static constexpr float OPEN_ANGLE = 1.92f;
	static constexpr float SWING_RATE = 3.0f;

	HingedPart hinge;
	// The side the leaf swings to; the save system reads it with the hinge's open_amount.
	float swing_sign = 1.0f;

private:
	void build();
	void pose_pivot();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override;
	void interact(const Vector3 &p_player_pos) override;

	bool is_open() const;
	// Restores a saved door at once, without a swing; a zero sign keeps the side last recorded.
	void set_open_state(bool p_open, int32_t p_sign);

	void _process(double p_delta) override;
};

} // namespace godot
