#pragma once

#include <godot_cpp/classes/plane_mesh.hpp>

namespace godot {

// A plane facing +Z, one metre square by default.
class QuadMesh : public PlaneMesh {
	GDCLASS(QuadMesh, PlaneMesh)

protected:
	static void _bind_methods() {}

public:
	QuadMesh();
};

} // namespace godot
