#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"
#include "kit/seat.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

class Player;
class TerrainBuilder;

// A hammock between two posts. E lays the player in its swaying cloth; a fresh press of the E key puts
// them back on the ground beside it. Lying down counts for the day's hammock task.
class Hammock : public Interactable {
	GDCLASS(Hammock, Interactable)

public:
	SeatHold<Player> seat;
	Node3D *fabric = nullptr;
	NodeRef<TerrainBuilder> terrain;
	float sway_time = 0.0f;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.8f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	bool is_ridden() const { return seat.get() != nullptr; }
	Vector3 get_fabric_pos() const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void step(float p_delta);
	void pose_rider(Player *p_player) const;
};

} // namespace godot
