/*
 * Keeps a node's local transform in two forms, a basis and Euler angles with a scale, and works
 * out the stale form, the global transform and its inverse when they are needed. Setters that move
 * the node write one form, flag the other, and end in _transform_changed, which marks global
 * transforms dirty down the subtree before it tells listeners. Reading a global transform climbs
 * to the nearest clean ancestor and computes back down. Entering and leaving the tree keeps the
 * child lists and listener counts that let those walks skip subtrees.
 */
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/classes/world3d.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>

namespace godot {

// Every change of the angles, scale or order either brings the basis up to date first or replaces
// it, so the basis made late is the one set_euler_scale made at once. The angles and scale are both
// known while the basis waits.
void Node3D::_compose_basis() const {
	_local.basis.set_euler_scale(_rotation, _scale, _rotation_order);
	_basis_dirty = false;
}

// Every change of the basis either invalidates these or brings them up to date first, so a value
// worked out late comes from the same basis (and order) as one worked out at once.
void Node3D::_update_rotation() const {
	if (_rotation_valid) {
		return;
	}
	_update_basis();
	_rotation = _local.basis.get_euler_normalized(_rotation_order);
	_rotation_valid = true;
}

// The scale has its own flag, so reading it alone doesn't work out the angles too.
void Node3D::_update_scale() const {
	if (_scale_valid) {
		return;
	}
	_update_basis();
	_scale = _local.basis.get_scale();
	_scale_valid = true;
}

// The basis was set outright: nothing waits to be made from the angles and scale, and both are worked
// out from the new basis when next read.
void Node3D::_basis_replaced() {
	_basis_dirty = false;
	_rotation_valid = false;
	_scale_valid = false;
}

void Node3D::_transform_changed() {
	// Marked first, so that every listener reads the new global transforms. Most moves find the node
	// waiting already and nobody listening, so those checks come before any walk.
	if (!_global_dirty) {
		_invalidate_global();
	}
	// This goes to the node itself and needs no tree, while the global notification below walks
	// the subtree.
	if (_notify_local_transform) {
		notification(NOTIFICATION_LOCAL_TRANSFORM_CHANGED);
	}
	if (_listeners != 0) {
		_propagate_transform_changed();
	}
}

namespace {

// Node3D marks itself in Node, so these need no dynamic_cast.
Node3D *as_node3d(Node *p_node) {
	return p_node && p_node->_standin_is_node3d ? static_cast<Node3D *>(p_node) : nullptr;
}

} // namespace

Node3D::Node3D() {
	_standin_is_node3d = true;
}

// Each node's count covers itself and the linked nodes below it, so a change is added all the way
// up. If a child starts to listen under two silent ancestors, all three counts rise by 1.
void Node3D::_add_listeners(int32_t p_count) {
	for (Node3D *n = this; n; n = n->_listen_parent) {
		n->_listeners += p_count;
	}
}

// Counts this node's listeners in its 3D parent, which a move of the parent walks into.
void Node3D::_link_listeners() {
	// An existing link must not be counted twice, and a top-level node doesn't follow its parent's
	// moves.
	if (_listen_parent || _top_level) {
		return;
	}
	_listen_parent = as_node3d(get_parent());
	if (_listen_parent) {
		// Adds the whole count of this subtree, not just 1, as nodes below may be linked already.
		_listen_parent->_add_listeners(_listeners);
	}
}

void Node3D::_unlink_listeners() {
	if (_listen_parent) {
		// Takes off exactly what the ancestors hold for this subtree, so _listeners must not
		// change between this and the matching link except through _add_listeners.
		_listen_parent->_add_listeners(-_listeners);
		_listen_parent = nullptr;
	}
}

void Node3D::set_notify_transform(bool p_enabled) {
	if (_notify_transform == p_enabled) {
		return;
	}
	_notify_transform = p_enabled;
	// Outside the tree only the flag is stored; NOTIFICATION_ENTER_TREE counts it later.
	if (_listening) {
		_add_listeners(p_enabled ? 1 : -1);
	}
}

// Kept out of line so that a move which finds the node waiting already costs no register saves.
__attribute__((noinline)) void Node3D::_invalidate_global() {
	if (_global_dirty) {
		return;
	}
	_global_dirty = true;
	// A dirty child is skipped because the nodes that follow it are dirty already: _update_global
	// cleans a parent before its child, so no clean node waits below a dirty one. Top-level
	// children keep their own global transform.
	for (Node3D *child : _children_3d) {
		if (!child->_top_level && !child->_global_dirty) {
			child->_invalidate_global();
		}
	}
}

void Node3D::_propagate_transform_changed() {
	// A subtree without a listener has nothing to hear, so it is not walked.
	if (_listeners == 0 || !is_inside_tree()) {
		return;
	}
	// The node hears before its children do.
	if (_notify_transform) {
		notification(NOTIFICATION_TRANSFORM_CHANGED);
	}
	// By index, as a listener may add or free children while it hears; a child without listeners below
	// it would return at once.
	for (size_t i = 0; Node *node = _standin_child_with_internal(i); i++) {
		Node3D *child = as_node3d(node);
		if (child && !child->_top_level && child->_listeners != 0) {
			child->_propagate_transform_changed();
		}
	}
}

void Node3D::_propagate_visibility_changed() {
	notification(NOTIFICATION_VISIBILITY_CHANGED);
	emit_signal("visibility_changed");
	for (int32_t i = 0; i < get_child_count(true); i++) {
		Node3D *child = as_node3d(get_child(i, true));
		// A hidden child stays hidden whatever its ancestors do, so its subtree is not told.
		// Top-level children are still told, as top level cuts off the transform but not
		// visibility.
		if (child && child->_visible) {
			child->_propagate_visibility_changed();
		}
	}
}

void Node3D::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			_parent_3d = as_node3d(get_parent());
			if (_parent_3d) {
				// Top-level children are listed too; _invalidate_global passes over them, so
				// switching top level later needs no change to the list.
				_parent_3d->_children_3d.push_back(this);
			}
			// The node counts itself before linking, so that _link_listeners carries its own 1 up
			// to the ancestors.
			_listening = true;
			if (_notify_transform) {
				_listeners++;
			}
			_link_listeners();
			// Sent last, so that a handler finds the parent links in place.
			notification(NOTIFICATION_ENTER_WORLD);
		} break;
		case NOTIFICATION_EXIT_TREE: {
			// Leaving undoes entering in reverse: the world notification goes out while the links
			// still stand, and the ancestors are corrected before the node's own count drops.
			notification(NOTIFICATION_EXIT_WORLD, true);
			_unlink_listeners();
			if (_notify_transform) {
				_listeners--;
			}
			_listening = false;
			// Its 3D children have left already, each marking itself.
			_global_dirty = true;
			if (_parent_3d) {
				// Children leave last first, so this is usually the list's last entry.
				std::vector<Node3D *> &siblings = _parent_3d->_children_3d;
				auto it = std::find(siblings.rbegin(), siblings.rend(), this);
				if (it != siblings.rend()) {
					*it = siblings.back();
					// The last entry fills the gap, so removal shifts nothing: taking A from A, B,
					// C leaves C, B. The list's order has no meaning, as it only serves marking.
					siblings.pop_back();
				}
				_parent_3d = nullptr;
			}
		} break;
		default:
			break;
	}
}

void Node3D::set_transform(const Transform3D &p_transform) {
	_local = p_transform;
	_basis_replaced();
	_transform_changed();
}

void Node3D::set_position(const Vector3 &p_position) {
	_local.origin = p_position;
	_transform_changed();
}

void Node3D::set_rotation(const Vector3 &p_euler_radians) {
	// The scale must be read out before the angles change, as the waiting basis will be made from
	// both. _basis_dirty may be set only when angles and scale are both valid.
	_update_scale();
	_rotation = p_euler_radians;
	_rotation_valid = true;
	_basis_dirty = true;
	_transform_changed();
}

Vector3 Node3D::get_rotation() const {
	_update_rotation();
	return _rotation;
}

// Converts and hands over to set_rotation, so only radians are stored.
void Node3D::set_rotation_degrees(const Vector3 &p_euler_degrees) {
	set_rotation(Vector3(Math::deg_to_rad(p_euler_degrees.x), Math::deg_to_rad(p_euler_degrees.y), Math::deg_to_rad(p_euler_degrees.z)));
}

Vector3 Node3D::get_rotation_degrees() const {
	Vector3 r = get_rotation();
	return Vector3(Math::rad_to_deg(r.x), Math::rad_to_deg(r.y), Math::rad_to_deg(r.z));
}

void Node3D::set_rotation_order(EulerOrder p_order) {
	if (_rotation_order == p_order) {
		return;
	}
	// The basis must be made with the old order before _rotation_order changes, or the old angles
	// would be read in the new order and turn the node.
	_update_basis();
	_update_rotation();
	_update_scale();
	_rotation_order = p_order;
	// The same basis is described by new angles. The node hasn't moved, so nothing is marked dirty
	// and no one is notified.
	_rotation = _local.basis.get_euler_normalized(p_order);
}

void Node3D::set_scale(const Vector3 &p_scale) {
	// The counterpart of set_rotation: the angles are saved first, since the basis they may have
	// to come from is about to be replaced.
	_update_rotation();
	_scale = p_scale;
	_scale_valid = true;
	_basis_dirty = true;
	_transform_changed();
}

Vector3 Node3D::get_scale() const {
	_update_scale();
	return _scale;
}

void Node3D::set_basis(const Basis &p_basis) {
	_local.basis = p_basis;
	_basis_replaced();
	_transform_changed();
}

void Node3D::set_quaternion(const Quaternion &p_quaternion) {
	// Read before the basis is overwritten, as a quaternion carries no scale and the old one would
	// be lost.
	Vector3 scale = get_scale();
	_local.basis = Basis(p_quaternion).scaled_local(scale);
	_basis_replaced();
	_transform_changed();
}

Quaternion Node3D::get_quaternion() const {
	return get_basis().get_rotation_quaternion();
}

// Null for a top-level node even if its parent is 3D, which is what makes its global transform
// equal its local one.
Node3D *Node3D::get_parent_node_3d() const {
	if (_top_level) {
		return nullptr;
	}
	return as_node3d(get_parent());
}

// Inside the tree only. The parent's global times the local, worked out in place with the steps of
// Transform3D's product: the origin through the parent's transform, then the bases.
const Transform3D &Node3D::_update_global() const {
	if (_global_dirty) {
		_update_basis();
		// With a parent at (10, 0, 0) scaled by 2, a local origin of (1, 0, 0) becomes (12, 0, 0).
		if (const Node3D *parent = get_parent_node_3d()) {
			const Transform3D &parent_global = parent->_update_global();
			_global.origin = parent_global.xform(_local.origin);
			_global.basis = parent_global.basis * _local.basis;
		} else {
			_global = _local;
		}
		_global_dirty = false;
		// The kept inverse belonged to the old global transform.
		_global_inverse_valid = false;
	}
	return _global;
}

Transform3D Node3D::_get_global_transform_slow() const {
	// Outside the tree this reports an error and returns the identity.
	ERR_FAIL_COND_V(!is_inside_tree(), Transform3D());
	return _update_global();
}

// Inside the tree only, where _global is kept.
const Transform3D &Node3D::_get_global_inverse() const {
	if (_global_dirty || !_global_inverse_valid) {
		// _update_global may clear _global_inverse_valid, so the flag is set after this call.
		_global_inverse = _update_global().affine_inverse();
		_global_inverse_valid = true;
	}
	return _global_inverse;
}

void Node3D::set_global_transform(const Transform3D &p_transform) {
	// Outside the tree there is no 3D parent yet, so the value becomes the local transform, as in the engine.
	Node3D *parent = is_inside_tree() ? get_parent_node_3d() : nullptr;
	// Undoes the parent's transform: for an unrotated, unscaled parent at (10, 0, 0), a global
	// origin of (12, 0, 0) gives a local one of (2, 0, 0).
	Transform3D local = parent ? parent->_get_global_inverse() * p_transform : p_transform;
	set_transform(local);
}

void Node3D::set_global_position(const Vector3 &p_position) {
	Transform3D t = get_global_transform();
	t.origin = p_position;
	set_global_transform(t);
}

Vector3 Node3D::get_global_rotation() const {
	return get_global_transform().basis.get_euler_normalized(_rotation_order);
}

void Node3D::set_global_rotation(const Vector3 &p_euler_radians) {
	Transform3D t = get_global_transform();
	// The global scale is taken out and put back, so that only the rotation changes.
	Vector3 scale = t.basis.get_scale();
	t.basis = Basis::from_euler(p_euler_radians, _rotation_order).scaled_local(scale);
	set_global_transform(t);
}

Basis Node3D::get_global_basis() const {
	return get_global_transform().basis;
}

void Node3D::set_global_basis(const Basis &p_basis) {
	Transform3D t = get_global_transform();
	t.basis = p_basis;
	set_global_transform(t);
}

Ref<World3D> Node3D::get_world_3d() const {
	if (!is_inside_tree()) {
		return Ref<World3D>();
	}
	Viewport *vp = get_viewport();
	return vp ? vp->get_world_3d() : Ref<World3D>();
}

void Node3D::set_as_top_level(bool p_enabled) {
	if (_top_level == p_enabled) {
		return;
	}
	if (is_inside_tree()) {
		// Taken while the old parent rule still holds and set again below, so the node stays where
		// it is. Under a parent moved to (10, 0, 0), local (1, 0, 0) becomes (11, 0, 0) when
		// enabled.
		Transform3D global = get_global_transform();
		if (p_enabled) {
			_unlink_listeners();
		}
		_top_level = p_enabled;
		// Linking comes after the flag is cleared, because _link_listeners refuses a top-level
		// node.
		if (!p_enabled && _listening) {
			_link_listeners();
		}
		set_global_transform(global);
	} else {
		// There is no global place to keep here, so the local transform stays as it was.
		_top_level = p_enabled;
	}
}

void Node3D::set_visible(bool p_visible) {
	if (_visible == p_visible) {
		return;
	}
	_visible = p_visible;
	if (is_inside_tree()) {
		_propagate_visibility_changed();
	}
}

bool Node3D::is_visible_in_tree() const {
	// Climbs by get_parent, not get_parent_node_3d, so a top-level node is still hidden by its 3D
	// parent. The climb ends at the first parent that isn't a Node3D.
	for (const Node3D *n = this; n; n = as_node3d(n->get_parent())) {
		if (!n->_visible) {
			return false;
		}
	}
	return true;
}

// Turns about an axis given in the parent's space. The origin is kept, so the node spins in place;
// it can be read straight from _local, since only the basis is ever left waiting.
void Node3D::rotate(const Vector3 &p_axis, double p_angle) {
	set_transform(Transform3D(get_basis().rotated(p_axis, float(p_angle)), _local.origin));
}

void Node3D::rotate_x(double p_angle) {
	rotate(Vector3(1, 0, 0), float(p_angle));
}

void Node3D::rotate_y(double p_angle) {
	rotate(Vector3(0, 1, 0), float(p_angle));
}

void Node3D::rotate_z(double p_angle) {
	rotate(Vector3(0, 0, 1), float(p_angle));
}

// The axis is in the node's own space here, so it turns along with the node.
void Node3D::rotate_object_local(const Vector3 &p_axis, double p_angle) {
	set_transform(Transform3D(get_basis().rotated_local(p_axis, float(p_angle)), _local.origin));
}

void Node3D::scale_object_local(const Vector3 &p_scale) {
	set_transform(Transform3D(get_basis().scaled_local(p_scale), _local.origin));
}

void Node3D::translate(const Vector3 &p_offset) {
	set_position(_local.origin + p_offset);
}

void Node3D::translate_object_local(const Vector3 &p_offset) {
	// The basis includes the scale: at scale 2, an offset of (1, 0, 0) moves the node 2 units in
	// the parent's space.
	set_position(_local.origin + get_basis().xform(p_offset));
}

void Node3D::global_translate(const Vector3 &p_offset) {
	Transform3D t = get_global_transform();
	t.origin += p_offset;
	set_global_transform(t);
}

void Node3D::global_rotate(const Vector3 &p_axis, double p_angle) {
	Transform3D t = get_global_transform();
	// Only the basis is turned, so the node spins about its own origin and does not circle the
	// world's.
	t.basis = t.basis.rotated(p_axis, float(p_angle));
	set_global_transform(t);
}

void Node3D::look_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	ERR_FAIL_COND_MSG(!is_inside_tree(), "Node not inside tree. Use look_at_from_position() instead.");
	Vector3 origin = get_global_position();
	look_at_from_position(origin, p_target, p_up, p_use_model_front);
}

void Node3D::look_at_from_position(const Vector3 &p_position, const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	// Tested before the cross product below, which would also be zero for equal points and give
	// the wrong message.
	ERR_FAIL_COND_MSG(p_position.is_equal_approx(p_target), "Node origin and target are in the same position, look_at() failed.");
	ERR_FAIL_COND_MSG(p_up.is_zero_approx(), "The up vector can't be zero, look_at() failed.");
	// Parallel vectors leave the roll undefined: with up (0, 1, 0) and a target straight above,
	// the cross product is zero.
	ERR_FAIL_COND_MSG(p_up.cross(p_target - p_position).is_zero_approx(), "Up vector and direction between node origin and target are aligned, look_at() failed.");
	Transform3D t(Basis::looking_at(p_target - p_position, p_up, p_use_model_front), p_position);
	// looking_at gives a pure rotation, so the node's local scale is multiplied back in.
	Vector3 scale = get_scale();
	t.basis = t.basis.scaled_local(scale);
	if (is_inside_tree()) {
		set_global_transform(t);
	} else {
		set_transform(t);
	}
}

Vector3 Node3D::to_local(const Vector3 &p_global_point) const {
	// The inverse is worked out on each call; the kept one may be used only inside the tree.
	return get_global_transform().affine_inverse().xform(p_global_point);
}

Vector3 Node3D::to_global(const Vector3 &p_local_point) const {
	return get_global_transform().xform(p_local_point);
}

void Node3D::orthonormalize() {
	// Removes scale and skew; going through set_transform makes the angles and scale be read
	// afresh.
	set_transform(get_transform().orthonormalized());
}

void Node3D::set_identity() {
	set_transform(Transform3D());
}

void Node3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_transform", "local"), &Node3D::set_transform);
	ClassDB::bind_method(D_METHOD("get_transform"), &Node3D::get_transform);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &Node3D::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &Node3D::get_position);
	ClassDB::bind_method(D_METHOD("set_rotation", "euler_radians"), &Node3D::set_rotation);
	ClassDB::bind_method(D_METHOD("get_rotation"), &Node3D::get_rotation);
	ClassDB::bind_method(D_METHOD("set_rotation_degrees", "euler_degrees"), &Node3D::set_rotation_degrees);
	ClassDB::bind_method(D_METHOD("get_rotation_degrees"), &Node3D::get_rotation_degrees);
	ClassDB::bind_method(D_METHOD("set_scale", "scale"), &Node3D::set_scale);
	ClassDB::bind_method(D_METHOD("get_scale"), &Node3D::get_scale);
	ClassDB::bind_method(D_METHOD("set_basis", "basis"), &Node3D::set_basis);
	ClassDB::bind_method(D_METHOD("get_basis"), &Node3D::get_basis);
	ClassDB::bind_method(D_METHOD("set_quaternion", "quaternion"), &Node3D::set_quaternion);
	ClassDB::bind_method(D_METHOD("get_quaternion"), &Node3D::get_quaternion);
	ClassDB::bind_method(D_METHOD("set_global_transform", "global"), &Node3D::set_global_transform);
	ClassDB::bind_method(D_METHOD("get_global_transform"), &Node3D::get_global_transform);
	ClassDB::bind_method(D_METHOD("set_global_position", "position"), &Node3D::set_global_position);
	ClassDB::bind_method(D_METHOD("get_global_position"), &Node3D::get_global_position);
	ClassDB::bind_method(D_METHOD("set_global_rotation", "euler_radians"), &Node3D::set_global_rotation);
	ClassDB::bind_method(D_METHOD("get_global_rotation"), &Node3D::get_global_rotation);
	ClassDB::bind_method(D_METHOD("set_global_basis", "basis"), &Node3D::set_global_basis);
	ClassDB::bind_method(D_METHOD("get_global_basis"), &Node3D::get_global_basis);
	ClassDB::bind_method(D_METHOD("get_parent_node_3d"), &Node3D::get_parent_node_3d);
	ClassDB::bind_method(D_METHOD("set_as_top_level", "enable"), &Node3D::set_as_top_level);
	ClassDB::bind_method(D_METHOD("is_set_as_top_level"), &Node3D::is_set_as_top_level);
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &Node3D::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &Node3D::is_visible);
	ClassDB::bind_method(D_METHOD("is_visible_in_tree"), &Node3D::is_visible_in_tree);
	ClassDB::bind_method(D_METHOD("show"), &Node3D::show);
	ClassDB::bind_method(D_METHOD("hide"), &Node3D::hide);
	// The defaults belong to the last two arguments, so a script may pass the target alone and get
	// +Y as up.
	ClassDB::bind_method(D_METHOD("look_at", "target", "up", "use_model_front"), &Node3D::look_at, DEFVAL(Vector3(0, 1, 0)), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("to_local", "global_point"), &Node3D::to_local);
	ClassDB::bind_method(D_METHOD("to_global", "local_point"), &Node3D::to_global);
	ClassDB::bind_method(D_METHOD("rotate_y", "angle"), &Node3D::rotate_y);
	ClassDB::bind_method(D_METHOD("translate", "offset"), &Node3D::translate);

	// These properties are views of one local transform, so writing one changes what others read
	// back.
	ADD_PROPERTY(PropertyInfo(Variant::TRANSFORM3D, "transform"), "set_transform", "get_transform");
	ADD_PROPERTY(PropertyInfo(Variant::TRANSFORM3D, "global_transform"), "set_global_transform", "get_global_transform");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "position"), "set_position", "get_position");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "rotation"), "set_rotation", "get_rotation");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "rotation_degrees"), "set_rotation_degrees", "get_rotation_degrees");
	ADD_PROPERTY(PropertyInfo(Variant::QUATERNION, "quaternion"), "set_quaternion", "get_quaternion");
	ADD_PROPERTY(PropertyInfo(Variant::BASIS, "basis"), "set_basis", "get_basis");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "scale"), "set_scale", "get_scale");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "global_position"), "set_global_position", "get_global_position");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "global_rotation"), "set_global_rotation", "get_global_rotation");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "top_level"), "set_as_top_level", "is_set_as_top_level");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
	ADD_SIGNAL(MethodInfo("visibility_changed"));
}

} // namespace godot
