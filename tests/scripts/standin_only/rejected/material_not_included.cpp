// expect: incomplete
// mesh_instance3d.hpp and the mesh headers only name Material, as the generated headers do.
#include <godot_cpp/classes/mesh_instance3d.hpp>

int32_t priority(godot::MeshInstance3D *p_instance) {
	return p_instance->get_active_material(0)->get_render_priority();
}
