#pragma once

#include "interactables/interactable.h"
#include "kit/node_ref.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

class SkyCycle;

// A little table with three honey jars, a dipper and a comb. A taste tips the middle jar and it settles
// back; two bees circle above the table on fair days.
class HoneyStand : public Interactable {
	GDCLASS(HoneyStand, Interactable)

public:
	Node3D *jar = nullptr;
	Node3D *bees[2] = { nullptr, nullptr };
	NodeRef<SkyCycle> sky;
	float time = 0.0f;
	// The middle jar's tip: 0.5 right after a taste, eased back to 0.
	float tilt = 0.0f;
	int tastes = 0;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 2.0f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_tastes() const { return tastes; }
	bool get_bees_visible() const;

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
};

} // namespace godot
