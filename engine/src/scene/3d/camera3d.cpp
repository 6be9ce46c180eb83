/*
 * Keeps two records of which camera is in use: the viewport's own pointer and each camera's
 * _current flag. Inside the tree the viewport's pointer decides; outside it the flag holds the
 * wish, which the enter notification then carries out. Script calls and the "current" property
 * both end in make_current or clear_current, which update the flag and the viewport together. The
 * environment and attributes references are only stored and handed back here.
 */
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/camera_attributes.hpp>
#include <godot_cpp/classes/environment.hpp>
#include <godot_cpp/classes/viewport.hpp>

namespace godot {

void Camera3D::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			// The first camera to enter a viewport without a current one takes over, as does one marked current.
			Viewport *viewport = get_viewport();
			if (viewport && (_current || !viewport->get_camera_3d())) {
				viewport->_standin_set_camera_3d(this);
				_current = true;
			}
		} break;
		// Only the viewport's pointer is dropped, so it does not keep a camera that has left.
		// _current stays as it was, which lets a camera that was current claim the viewport again
		// when it is put back.
		case NOTIFICATION_EXIT_TREE: {
			Viewport *viewport = get_viewport();
			if (viewport && viewport->get_camera_3d() == this) {
				viewport->_standin_set_camera_3d(nullptr);
			}
		} break;
		default:
			break;
	}
}

// Outside the tree just the flag is set, and NOTIFICATION_ENTER_TREE acts on it later.
void Camera3D::make_current() {
	_current = true;
	Viewport *viewport = is_inside_tree() ? get_viewport() : nullptr;
	if (viewport) {
		Camera3D *old = viewport->get_camera_3d();
		// The old camera's flag must go down, or it would take the viewport back the next time it
		// enters the tree. The test against this keeps a repeated call from clearing the flag set
		// above.
		if (old && old != this) {
			old->_current = false;
		}
		viewport->_standin_set_camera_3d(this);
	}
}

void Camera3D::clear_current(bool) {
	_current = false;
	Viewport *viewport = is_inside_tree() ? get_viewport() : nullptr;
	// A camera that is not the viewport's current one must not unset the one that is.
	if (viewport && viewport->get_camera_3d() == this) {
		viewport->_standin_set_camera_3d(nullptr);
	}
}

void Camera3D::set_current(bool p_enabled) {
	if (p_enabled) {
		make_current();
	} else {
		clear_current();
	}
}

// Inside the tree the flag is ignored, so a camera whose flag is set still answers false while the
// viewport holds another one.
bool Camera3D::is_current() const {
	if (is_inside_tree()) {
		Viewport *viewport = get_viewport();
		return viewport && viewport->get_camera_3d() == this;
	}
	return _current;
}

void Camera3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_fov", "fov"), &Camera3D::set_fov);
	ClassDB::bind_method(D_METHOD("get_fov"), &Camera3D::get_fov);
	ClassDB::bind_method(D_METHOD("set_near", "near"), &Camera3D::set_near);
	ClassDB::bind_method(D_METHOD("get_near"), &Camera3D::get_near);
	ClassDB::bind_method(D_METHOD("set_far", "far"), &Camera3D::set_far);
	ClassDB::bind_method(D_METHOD("get_far"), &Camera3D::get_far);
	ClassDB::bind_method(D_METHOD("set_h_offset", "offset"), &Camera3D::set_h_offset);
	ClassDB::bind_method(D_METHOD("get_h_offset"), &Camera3D::get_h_offset);
	ClassDB::bind_method(D_METHOD("set_cull_mask", "mask"), &Camera3D::set_cull_mask);
	ClassDB::bind_method(D_METHOD("get_cull_mask"), &Camera3D::get_cull_mask);
	ClassDB::bind_method(D_METHOD("set_environment", "env"), &Camera3D::set_environment);
	ClassDB::bind_method(D_METHOD("get_environment"), &Camera3D::get_environment);
	ClassDB::bind_method(D_METHOD("set_attributes", "attributes"), &Camera3D::set_attributes);
	ClassDB::bind_method(D_METHOD("get_attributes"), &Camera3D::get_attributes);
	ClassDB::bind_method(D_METHOD("make_current"), &Camera3D::make_current);
	ClassDB::bind_method(D_METHOD("clear_current", "enable_next"), &Camera3D::clear_current, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("set_current", "enabled"), &Camera3D::set_current);
	ClassDB::bind_method(D_METHOD("is_current"), &Camera3D::is_current);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "fov"), "set_fov", "get_fov");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "near"), "set_near", "get_near");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "far"), "set_far", "get_far");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "h_offset"), "set_h_offset", "get_h_offset");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "cull_mask"), "set_cull_mask", "get_cull_mask");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "environment"), "set_environment", "get_environment");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "attributes"), "set_attributes", "get_attributes");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "current"), "set_current", "is_current");
}

Camera3D::Camera3D() = default;

Camera3D::~Camera3D() = default;

void Camera3D::set_environment(const Ref<Environment> &p_environment) {
	_environment = p_environment;
}

Ref<Environment> Camera3D::get_environment() const {
	return _environment;
}

void Camera3D::set_attributes(const Ref<CameraAttributes> &p_attributes) {
	_attributes = p_attributes;
}

Ref<CameraAttributes> Camera3D::get_attributes() const {
	return _attributes;
}

} // namespace godot
