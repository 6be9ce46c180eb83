// A game class over an engine class that holds resources it only names: its header alone is enough to
// derive, make and drop one, as with the generated headers.
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_cpp/core/memory.hpp>

using namespace godot;

class Badge : public Control {
	GDCLASS(Badge, Control)

protected:
	static void _bind_methods() {}
};

class Buoy : public MeshInstance3D {
	GDCLASS(Buoy, MeshInstance3D)

protected:
	static void _bind_methods() {}
};

class Portrait : public TextureRect {
	GDCLASS(Portrait, TextureRect)

protected:
	static void _bind_methods() {}
};

void make_and_drop() {
	memdelete(memnew(Badge));
	memdelete(memnew(Buoy));
	memdelete(memnew(Portrait));
	Ref<ShaderMaterial> material;
	material.instantiate();
}
