#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class SkyCycle;

// Three colourful pinwheels on thin stakes that turn all the time, faster in rain (the rain stands for
// wind), and wind down to a standstill while snow lies.
class Pinwheels : public Node3D {
	GDCLASS(Pinwheels, Node3D)

public:
	static constexpr int WHEEL_COUNT = 3;
	static constexpr float SNOW_STOP = 0.45f;

	Node3D *wheels[WHEEL_COUNT] = {};
	NodeRef<SkyCycle> sky;
	// Radians per second of the first wheel; eases toward the weather's speed with a time constant of 1.25 s.
	float spin = 1.0f;
	bool snow_stopped = false;

private:
	void _build();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_count() const { return WHEEL_COUNT; }
	float get_spin() const { return spin; }
	bool get_snow_stopped() const { return snow_stopped; }

	// One frame of turning.
	void advance(float p_dt);
};

} // namespace godot
