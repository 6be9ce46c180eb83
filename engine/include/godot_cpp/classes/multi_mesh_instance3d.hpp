#pragma once

#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

class MultiMeshInstance3D : public GeometryInstance3D {
	GDCLASS(MultiMeshInstance3D, GeometryInstance3D)

	Ref<MultiMesh> _multimesh;

protected:
	static void _bind_methods();

public:
	void set_multimesh(const Ref<MultiMesh> &p_multimesh) { _multimesh = p_multimesh; }
	Ref<MultiMesh> get_multimesh() const { return _multimesh; }
	AABB get_aabb() const override;
};

} // namespace godot
