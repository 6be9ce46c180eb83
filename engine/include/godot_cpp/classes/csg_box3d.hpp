#pragma once

#include <godot_cpp/classes/csg_primitive3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class Material;

class CSGBox3D : public CSGPrimitive3D {
	GDCLASS(CSGBox3D, CSGPrimitive3D)

	Vector3 _size = Vector3(1, 1, 1);
	Ref<Material> _material;

protected:
	static void _bind_methods();

public:
	// Out of line, so that the header only names what the generated one names.
	CSGBox3D();
	~CSGBox3D() override;

	void set_size(const Vector3 &p_size) { _size = p_size; }
	Vector3 get_size() const { return _size; }
	void set_material(const Ref<Material> &p_material);
	Ref<Material> get_material() const;
};

} // namespace godot
