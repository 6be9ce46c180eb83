#pragma once

#include "interactables/interactable.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

// A little basket of yarn with two knitting needles stuck in it, swaying a touch all the time. Touching
// the yarn only brings a soft line on the hint bar.
class YarnBasket : public Interactable {
	GDCLASS(YarnBasket, Interactable)

public:
	Node3D *needles = nullptr;
	float clock = 0.0f;
	int touches = 0;

	String get_prompt() const override;
	Vector3 get_interact_pos() const override;
	float get_interact_distance() const override { return 1.8f; }
	bool requires_line_of_sight() const override { return false; }
	void interact(const Vector3 &p_player_pos) override;

	int get_touches() const { return touches; }

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
};

} // namespace godot
