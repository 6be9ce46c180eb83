// expect: operator\|=
// A surface's format is a set of flags, not an integer to combine in place.
#include <godot_cpp/classes/array_mesh.hpp>

void add_normals(const godot::Ref<godot::ArrayMesh> &p_mesh) {
	auto format = p_mesh->surface_get_format(0);
	format |= godot::Mesh::ARRAY_FORMAT_NORMAL;
}
