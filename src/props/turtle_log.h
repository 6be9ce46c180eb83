#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class SkyCycle;

// A log at the water's edge with a turtle basking on it. The player coming close sends it into the water;
// it climbs back only after a while and once the player has moved off. It basks by day, not in snow.
class TurtleLog : public Node3D {
	GDCLASS(TurtleLog, Node3D)

public:
	static constexpr float STARTLE_DISTANCE = 2.2f;
	static constexpr float CLEAR_DISTANCE = 3.0f;
	static constexpr float HIDE_SECONDS = 8.0f;

	Node3D *turtle = nullptr;
	NodeRef<SkyCycle> sky;
	NodeRef<Node3D> player;
	float hide_timer = 0.0f;
	bool in_water = false;
	int plops = 0;

	bool get_in_water() const { return in_water; }
	int get_plops() const { return plops; }

	// One frame: the player's distance decides slipping off and coming back; the hour and snow decide
	// whether the basking turtle shows.
	void advance(float p_delta);

private:
	void _build();

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
