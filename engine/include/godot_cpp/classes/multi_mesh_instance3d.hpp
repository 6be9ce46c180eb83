#pragma once

#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

class MultiMesh;

class MultiMeshInstance3D : public GeometryInstance3D {
	GDCLASS(MultiMeshInstance3D, GeometryInstance3D)

	Ref<MultiMesh> _multimesh;

protected:
	static void _bind_methods();

public:
	// Out of line, so that the header only names what the generated one names.
	MultiMeshInstance3D();
	~MultiMeshInstance3D() override;

	void set_multimesh(const Ref<MultiMesh> &p_multimesh);
	Ref<MultiMesh> get_multimesh() const;
	AABB get_aabb() const override;
};

} // namespace godot
