#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class MeshInstance3D;

// A dressed window sill: three potted plants, a glass jar of coloured balls and a candle whose flame flickers.
class WindowSill : public Node3D {
	GDCLASS(WindowSill, Node3D)

public:
	static constexpr int ITEM_TYPES = 5;

	MeshInstance3D *flame = nullptr;
	float clock = 0.0f;
	// The candle is never put out.
	bool flame_on = true;

	// The flame's scale at clock p_clock.
	static Vector3 flame_scale(float p_clock);

	int get_item_types() const { return ITEM_TYPES; }
	bool get_flame_on() const { return flame_on; }

private:
	void build();

protected:
	static void _bind_methods();
	void _notification(int p_what);
};

} // namespace godot
