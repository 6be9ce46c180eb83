/*
 * Adds a stored face-flipping flag to the CSG shape settings, for solids such as CSGBox3D to
 * inherit.
 */
#pragma once

#include <godot_cpp/classes/csg_shape3d.hpp>

namespace godot {

class CSGPrimitive3D : public CSGShape3D {
	GDCLASS(CSGPrimitive3D, CSGShape3D)

	bool _flip_faces = false;

protected:
	static void _bind_methods();

public:
	void set_flip_faces(bool p_flip_faces) { _flip_faces = p_flip_faces; }
	bool get_flip_faces() { return _flip_faces; }
};

} // namespace godot
