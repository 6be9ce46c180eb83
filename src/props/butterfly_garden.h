#pragma once

#include "node_ref.h"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class MeshInstance3D;

// A flower bed where three butterflies fly between their landing spots and take off when startled.
class ButterflyGarden : public Node3D {
	GDCLASS(ButterflyGarden, Node3D)

public:
	static constexpr int BUTTERFLY_COUNT = 3;

	Node3D *butterflies[BUTTERFLY_COUNT] = {};
	// Per butterfly its wing on the +x side, then its wing on the −x side.
	MeshInstance3D *butterfly_wings[BUTTERFLY_COUNT][2] = {};
	// In the garden's frame.
	Vector3 flight_pos[BUTTERFLY_COUNT];
	Vector3 flight_target[BUTTERFLY_COUNT];
	float flight_timer[BUTTERFLY_COUNT] = {};
	bool landed[BUTTERFLY_COUNT] = {};
	NodeRef<Node3D> player;
	float time = 0.0f;
	int visible_count = 0;
	int landed_count = 0;

protected:
	static void _bind_methods();

public:
	int get_visible_count() const;
	int get_landed_count() const;
	int get_count() const;
};

} // namespace godot
