#include "world/noise_meshes.h"

namespace godot {

Ref<ArrayMesh> build_rock_mesh(int, float, float, float, float) {
	return Ref<ArrayMesh>();
}

Ref<ArrayMesh> build_small_rock_mesh(int, float) {
	return Ref<ArrayMesh>();
}

Ref<ArrayMesh> build_bush_mesh() {
	return Ref<ArrayMesh>();
}

Ref<ArrayMesh> build_crown_mesh(int) {
	return Ref<ArrayMesh>();
}

} // namespace godot
