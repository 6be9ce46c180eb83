#pragma once

#include "props/decor_set.h"

namespace godot {

// A dressed window sill: three potted plants, a glass jar of coloured balls and a candle whose flame flickers.
class WindowSill : public Node3D {
	GDCLASS(WindowSill, Node3D)

public:
	MeshInstance3D *flame = nullptr;
	float clock = 0.0f;

	// The flame's scale at clock p_clock.
	static Vector3 flame_scale(float p_clock);

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
	// The candle is never put out.
	bool get_flame_on() const { return true; }
};

} // namespace godot
