#pragma once

#include "interactables/interactable.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

// A drying rack with a fishing net and six floats. Both sway a little all the time; E shakes the net
// hard about its top bar and the swing dies away within 1.1 s.
class NetRack : public Interactable {
	GDCLASS(NetRack, Interactable)

public:
	static constexpr float SHAKE_SECONDS = 1.1f;

	Node3D *net = nullptr;
	Node3D *floats = nullptr;
	float sway_time = 0.0f;
	float shake_timer = 0.0f;
	int shakes = 0;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.4f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_floats() const { return 6; }
	int get_shakes() const { return shakes; }
	bool is_swinging() const { return shake_timer > 0.0f; }

	// The net's swing about its top bar with p_left seconds of the shake left.
	static float swing_angle(float p_left);

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
};

} // namespace godot
