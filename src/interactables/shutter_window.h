#pragma once

#include "interactables/hinged_part.h"
#include "interactables/interactable.h"

namespace godot {

// A window of the cabin with a wooden shutter hinged along the top of the opening, swung up and out
// toward +z. It is offered by distance alone: its reach crosses the wall it sits in.
class ShutterWindow : public Interactable {
	GDCLASS(ShutterWindow, Interactable)

public:
	static constexpr float OPEN_ANGLE = 1.45f;
	static constexpr float SWING_RATE = 2.6f;

	// The save system reads the hinge's open_amount.
	HingedPart hinge;
	// Every shutter has the same opening.
	float width = 1.14f;
	float height = 0.94f;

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
	bool requires_line_of_sight() const override;
	void interact(const Vector3 &p_player_pos) override;

	bool is_open() const;
	// Restores a saved shutter at once, without a swing.
	void set_open_state(bool p_open);

	void _process(double p_delta) override;
};

} // namespace godot
