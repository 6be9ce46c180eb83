#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class CollisionObject3D;
class Shape3D;

class CollisionShape3D : public Node3D {
	GDCLASS(CollisionShape3D, Node3D)

	Ref<Shape3D> _shape;
	bool _disabled = false;
	CollisionObject3D *_body = nullptr;
	bool _attached = false;

	void _notify_body();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	CollisionShape3D();
	~CollisionShape3D() override;

	void set_shape(const Ref<Shape3D> &p_shape);
	Ref<Shape3D> get_shape() const;
	void set_disabled(bool p_disabled);
	bool is_disabled() const { return _disabled; }

	STANDIN_INTERNAL()
	void _standin_shape_resource_changed() { _notify_body(); }
	// Inside its body and counted by it; false from the moment it starts leaving.
	bool _standin_is_attached() const { return _attached; }
};

} // namespace godot
