#pragma once

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/variant/transform3d.hpp>

namespace godot {

class World3D;

class Node3D : public Node {
	GDCLASS(Node3D, Node)

public:
	enum RotationEditMode {
		ROTATION_EDIT_MODE_EULER,
		ROTATION_EDIT_MODE_QUATERNION,
		ROTATION_EDIT_MODE_BASIS,
	};

	static constexpr int NOTIFICATION_TRANSFORM_CHANGED = 2000;
	static constexpr int NOTIFICATION_ENTER_WORLD = 41;
	static constexpr int NOTIFICATION_EXIT_WORLD = 42;
	static constexpr int NOTIFICATION_VISIBILITY_CHANGED = 43;
	static constexpr int NOTIFICATION_LOCAL_TRANSFORM_CHANGED = 44;

private:
	mutable Transform3D _local;
	// The Euler angles and scale last given, kept until the basis is set another way; then each is
	// worked out from the basis when first read, so a setter of one does not pay for the other.
	mutable Vector3 _rotation;
	mutable Vector3 _scale = Vector3(1, 1, 1);
	mutable bool _rotation_valid = true;
	mutable bool _scale_valid = true;
	// After set_rotation or set_scale the basis is made from the angles and scale when first read:
	// many nodes are turned every frame and nobody reads their basis in between.
	mutable bool _basis_dirty = false;
	EulerOrder _rotation_order = EULER_ORDER_YXZ;
	bool _top_level = false;
	bool _visible = true;
	bool _notify_transform = false;
	bool _notify_local_transform = false;
	// Transform listeners are counted up the tree so that a move walks only towards the nodes that
	// want TRANSFORM_CHANGED. _listeners counts this node (when it listens) and the counts of its
	// 3D children that are not top level; _listen_parent is the node this count is added to.
	Node3D *_listen_parent = nullptr;
	int32_t _listeners = 0;
	bool _listening = false;
	// The global transform as last worked out (the parent's global times the local, as the engine
	// composes it), kept until this node or a 3D ancestor moves or the node leaves the tree. A node
	// outside the tree always waits, and so do the 3D descendants of a waiting node, so a move marks
	// its subtree only down to the nodes that already wait.
	mutable Transform3D _global;
	mutable bool _global_dirty = true;
	// The inverse of _global, worked out when a child is placed by a global transform and kept until
	// _global is worked out again.
	mutable Transform3D _global_inverse;
	mutable bool _global_inverse_valid = false;
	// The 3D children inside the tree, in no set order, which a move marks without asking the node for
	// each child; _parent_3d holds this node in its list while it is inside the tree.
	std::vector<Node3D *> _children_3d;
	Node3D *_parent_3d = nullptr;

	void _compose_basis() const;
	void _update_basis() const {
		if (_basis_dirty) {
			_compose_basis();
		}
	}
	void _update_rotation() const;
	void _update_scale() const;
	void _basis_replaced();
	void _transform_changed();
	void _invalidate_global();
	const Transform3D &_update_global() const;
	Transform3D _get_global_transform_slow() const;
	const Transform3D &_get_global_inverse() const;
	void _propagate_transform_changed();
	void _propagate_visibility_changed();
	void _add_listeners(int32_t p_count);
	void _link_listeners();
	void _unlink_listeners();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	Node3D();

	void set_transform(const Transform3D &p_transform);
	Transform3D get_transform() const {
		_update_basis();
		return _local;
	}
	void set_position(const Vector3 &p_position);
	Vector3 get_position() const { return _local.origin; }
	void set_rotation(const Vector3 &p_euler_radians);
	Vector3 get_rotation() const;
	void set_rotation_degrees(const Vector3 &p_euler_degrees);
	Vector3 get_rotation_degrees() const;
	void set_rotation_order(EulerOrder p_order);
	EulerOrder get_rotation_order() const { return _rotation_order; }
	void set_scale(const Vector3 &p_scale);
	Vector3 get_scale() const;
	void set_basis(const Basis &p_basis);
	Basis get_basis() const {
		_update_basis();
		return _local.basis;
	}
	void set_quaternion(const Quaternion &p_quaternion);
	Quaternion get_quaternion() const;

	void set_global_transform(const Transform3D &p_transform);
	// A kept global transform is only ever valid inside the tree, so it is handed out here without a
	// call; the rest (the error outside the tree, working it out) is in the library.
	Transform3D get_global_transform() const {
		if (!_global_dirty && is_inside_tree()) {
			return _global;
		}
		return _get_global_transform_slow();
	}
	void set_global_position(const Vector3 &p_position);
	Vector3 get_global_position() const {
		if (!_global_dirty && is_inside_tree()) {
			return _global.origin;
		}
		return _get_global_transform_slow().origin;
	}
	void set_global_rotation(const Vector3 &p_euler_radians);
	Vector3 get_global_rotation() const;
	void set_global_basis(const Basis &p_basis);
	Basis get_global_basis() const;

	Node3D *get_parent_node_3d() const;
	// The viewport's world; null outside the tree.
	Ref<World3D> get_world_3d() const;
	void set_as_top_level(bool p_enabled);
	bool is_set_as_top_level() const { return _top_level; }
	void set_visible(bool p_visible);
	bool is_visible() const { return _visible; }
	bool is_visible_in_tree() const;
	void show() { set_visible(true); }
	void hide() { set_visible(false); }
	void set_notify_transform(bool p_enabled);
	bool is_transform_notification_enabled() const { return _notify_transform; }
	void set_notify_local_transform(bool p_enabled) { _notify_local_transform = p_enabled; }
	bool is_local_transform_notification_enabled() const { return _notify_local_transform; }

	void rotate(const Vector3 &p_axis, double p_angle);
	void rotate_x(double p_angle);
	void rotate_y(double p_angle);
	void rotate_z(double p_angle);
	void rotate_object_local(const Vector3 &p_axis, double p_angle);
	void scale_object_local(const Vector3 &p_scale);
	void translate(const Vector3 &p_offset);
	void translate_object_local(const Vector3 &p_offset);
	void global_translate(const Vector3 &p_offset);
	void global_rotate(const Vector3 &p_axis, double p_angle);
	void look_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);
	void look_at_from_position(const Vector3 &p_position, const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);
	Vector3 to_local(const Vector3 &p_global_point) const;
	Vector3 to_global(const Vector3 &p_local_point) const;
	void orthonormalize();
	void set_identity();
};

} // namespace godot

VARIANT_ENUM_CAST(godot::Node3D::RotationEditMode);
