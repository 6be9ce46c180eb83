#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class MeshInstance3D;

// Three butterflies around one spot: they flutter along a shared ellipse, settle in turn on their landing
// spots, rest and take off again. A player who comes close startles them off and keeps them flying. They
// fly by night and in rain too.
class ButterflyGarden : public Node3D {
	GDCLASS(ButterflyGarden, Node3D)

public:
	static constexpr int BUTTERFLY_COUNT = 3;
	static constexpr float STARTLE_DISTANCE = 1.6f;
	static constexpr float REST_TIME = 2.5f;

	// Where butterfly p_index settles, in the garden's frame.
	static Vector3 landing_spot(int p_index);
	// How long butterfly p_index wanders before it makes for its spot.
	static float flight_time(int p_index);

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
	void _notification(int p_what);

private:
	void build();
	void process_frame(float p_delta);

public:
	int get_visible_count() const;
	int get_landed_count() const;
	int get_count() const;
};

} // namespace godot
