#pragma once

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shader.hpp>

namespace godot {

// A winding line of sixteen stepping poles in the lake, from a sign by the shore to a wide end pole with
// a golden marker. Every pole is a solid column from 5.8 m below the node up to its top, so each hop is a
// jump. Built once at READY; the node never processes.
class ParkourPoles : public Node3D {
	GDCLASS(ParkourPoles, Node3D)

public:
	struct Pole {
		float x;
		float top;
		float z;
		float radius;
	};

	static constexpr int POLE_COUNT = 16;
	// The order names the bodies and alternates the cap colours.
	static const Pole POLES[POLE_COUNT];
	// Every column reaches this far below the node's origin.
	static constexpr float FOOT_DEPTH = 5.8f;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	void build_poles(const Ref<Shader> &p_toon);
};

} // namespace godot
