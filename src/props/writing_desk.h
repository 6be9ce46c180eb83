#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class MeshInstance3D;

// A small writing desk with its chair, inkwell and quill, papers under a wax seal, an open book and a lit candle.
class WritingDesk : public Node3D {
	GDCLASS(WritingDesk, Node3D)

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
