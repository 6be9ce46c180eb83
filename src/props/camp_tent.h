#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

namespace godot {

class OmniLight3D;
class SkyCycle;

// The A-frame tent at the camp: canvas on crossed legs, door flaps that sway, a bedroll inside and a
// lantern under the ridge that lights up as the night comes on. It cannot be used.
class CampTent : public Node3D {
	GDCLASS(CampTent, Node3D)

public:
	Node3D *flap_left = nullptr;
	Node3D *flap_right = nullptr;
	OmniLight3D *tent_light = nullptr;
	Ref<StandardMaterial3D> lantern_material;
	// Found once at READY beside the tent.
	NodeRef<SkyCycle> sky;
	float time = 0.0f;

	// How far the night has come for the lantern: 0 up to a night factor of 0.25, 1 from 0.65 on.
	static float lantern_level(float p_night_factor);

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);
};

} // namespace godot
