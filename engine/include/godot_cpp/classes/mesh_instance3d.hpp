/*
 * Declares a 3D node that draws its shape from a shared mesh resource, with material overrides
 * indexed by surface beside it and a path to a skeleton. The mesh and the path are handed back
 * just as stored.
 */
#pragma once

#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/mesh.hpp>

#include <vector>

namespace godot {

class MeshInstance3D : public GeometryInstance3D {
	GDCLASS(MeshInstance3D, GeometryInstance3D)

	Ref<Mesh> _mesh;
	// The override count is the size of this list, so it has to be resized when the mesh's
	// surfaces change.
	std::vector<Ref<Material>> _surface_overrides;
	// Relative to this node, so the default names its parent.
	NodePath _skeleton_path = NodePath("..");

protected:
	static void _bind_methods();

public:
	// Out of line, so that the header only names what the generated one names.
	MeshInstance3D();
	~MeshInstance3D() override;

	void set_mesh(const Ref<Mesh> &p_mesh);
	Ref<Mesh> get_mesh() const { return _mesh; }
	void set_skeleton_path(const NodePath &p_path) { _skeleton_path = p_path; }
	NodePath get_skeleton_path() { return _skeleton_path; }
	int32_t get_surface_override_material_count() const { return int32_t(_surface_overrides.size()); }
	void set_surface_override_material(int32_t p_surface, const Ref<Material> &p_material);
	Ref<Material> get_surface_override_material(int32_t p_surface) const;
	Ref<Material> get_active_material(int32_t p_surface) const;
	void create_trimesh_collision();
	void create_convex_collision(bool p_clean = true, bool p_simplify = false);
	AABB get_aabb() const override;
};

} // namespace godot
