#pragma once

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>

namespace godot {

// A picnic laid out on a checkered blanket: basket, bread, apples, plates and two napkins that flutter
// in the breeze, which grows with the rain, and two butterflies circling above on fine days.
class PicnicSpot : public Node3D {
	GDCLASS(PicnicSpot, Node3D)

public:
	static constexpr int BUTTERFLY_COUNT = 2;
	static constexpr int NAPKIN_COUNT = 2;

	Node3D *butterflies[BUTTERFLY_COUNT] = {};
	// Per butterfly: the wing at x = +0.045, then the one at x = −0.045.
	MeshInstance3D *wings[BUTTERFLY_COUNT][2] = {};
	Node3D *napkins[NAPKIN_COUNT] = {};
	float time = 0.0f;
	int32_t butterflies_visible = 0;
	int32_t item_count = 0;
	// Radians; 0 until a sky has been seen.
	float breeze_amp = 0.0f;

private:
	void _build();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_butterflies_visible() const { return butterflies_visible; }
	int get_item_count() const { return item_count; }
	float get_breeze_amp() const { return breeze_amp; }

	// One frame of breeze and butterflies.
	void advance(float p_dt);
};

} // namespace godot
