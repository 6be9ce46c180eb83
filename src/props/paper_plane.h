#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

class SkyCycle;

// A stand with a stack of paper. E folds a plane and throws it the way the player faces; it glides with a
// capped sink, drifts in a breeze that grows with rain and lies on the ground for 6 s before it is gone.
class PaperPlane : public Interactable {
	GDCLASS(PaperPlane, Interactable)

public:
	static constexpr float MAX_SINK = 1.1f;
	static constexpr float MAX_FLIGHT = 14.0f;
	static constexpr float REST_SECONDS = 6.0f;
	static constexpr float REST_LOCK = 0.8f;

	Node3D *plane = nullptr;
	NodeRef<Node3D> player;
	NodeRef<SkyCycle> sky;
	Vector3 velocity;
	// 0 while not resting; 0.001 when a flight ends, then counts up until the plane is put away.
	float rest_timer = 0.0f;
	float flight_time = 0.0f;
	bool flying = false;
	int flights = 0;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.0f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_flights() const { return flights; }
	bool get_active() const { return flying; }
	Vector3 get_plane_pos() const;

	// The breeze's strength for a rain amount; 0 without a sky.
	static float breeze_amplitude(const SkyCycle *p_sky);

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
	void fly(float p_delta);
};

} // namespace godot
