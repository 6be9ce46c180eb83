#pragma once

#include "node_ref.h"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

namespace godot {

class OmniLight3D;
class SkyCycle;

// The camp tent with its door flaps and the lantern inside.
class CampTent : public Node3D {
	GDCLASS(CampTent, Node3D)

public:
	Node3D *flap_left = nullptr;
	Node3D *flap_right = nullptr;
	OmniLight3D *tent_light = nullptr;
	Ref<StandardMaterial3D> lantern_material;
	NodeRef<SkyCycle> sky;
	float time = 0.0f;

protected:
	static void _bind_methods();
};

} // namespace godot
