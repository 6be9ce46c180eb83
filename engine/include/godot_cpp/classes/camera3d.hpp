/*
 * Stores how a camera projects the scene, with an optional environment and attributes resource and
 * the state of being the current camera. The numeric and enum setters just store what they get,
 * without clamping or notifying, so a reader sees a change when it next calls the getter. Becoming
 * or ceasing to be current goes through out-of-line methods instead.
 */
#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class CameraAttributes;
class Environment;

class Camera3D : public Node3D {
	GDCLASS(Camera3D, Node3D)

public:
	enum ProjectionType {
		PROJECTION_PERSPECTIVE,
		PROJECTION_ORTHOGONAL,
		PROJECTION_FRUSTUM,
	};
	enum KeepAspect {
		KEEP_WIDTH,
		KEEP_HEIGHT,
	};

private:
	// Degrees, along the axis that _keep_aspect holds, so vertical with the default KEEP_HEIGHT.
	// Godot uses it for perspective and _size for the orthogonal mode.
	float _fov = 75.0f;
	float _size = 1.0f;
	float _near = 0.05f;
	float _far = 4000.0f;
	float _h_offset = 0.0f;
	float _v_offset = 0.0f;
	ProjectionType _projection = PROJECTION_PERSPECTIVE;
	KeepAspect _keep_aspect = KEEP_HEIGHT;
	// The low 20 bits, so layers 1 to 20 are on and the upper 12 bits start cleared.
	uint32_t _cull_mask = 0xFFFFF;
	bool _current = false;
	Ref<Environment> _environment;
	Ref<CameraAttributes> _attributes;

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// Out of line, so that the header only names what the generated one names.
	Camera3D();
	// Releasing the two Ref members needs their complete types, which are only forward declared
	// here, so the destructor cannot move into the header without more includes.
	~Camera3D() override;

	void set_fov(double p_fov) { _fov = p_fov; }
	double get_fov() const { return _fov; }
	void set_size(double p_size) { _size = p_size; }
	double get_size() const { return _size; }
	// Stored as given: keeping near above zero and below far is up to the caller.
	void set_near(double p_near) { _near = p_near; }
	double get_near() const { return _near; }
	void set_far(double p_far) { _far = p_far; }
	double get_far() const { return _far; }
	void set_h_offset(double p_offset) { _h_offset = p_offset; }
	double get_h_offset() const { return _h_offset; }
	void set_v_offset(double p_offset) { _v_offset = p_offset; }
	double get_v_offset() const { return _v_offset; }
	void set_projection(ProjectionType p_mode) { _projection = p_mode; }
	ProjectionType get_projection() const { return _projection; }
	void set_keep_aspect_mode(KeepAspect p_aspect) { _keep_aspect = p_aspect; }
	KeepAspect get_keep_aspect_mode() const { return _keep_aspect; }
	void set_cull_mask(uint32_t p_mask) { _cull_mask = p_mask; }
	uint32_t get_cull_mask() const { return _cull_mask; }
	void set_environment(const Ref<Environment> &p_environment);
	Ref<Environment> get_environment() const;
	void set_attributes(const Ref<CameraAttributes> &p_attributes);
	Ref<CameraAttributes> get_attributes() const;
	void make_current();
	// In Godot, true lets another camera of the viewport take over, while false leaves the
	// viewport without a current one.
	void clear_current(bool p_enable_next = true);
	void set_current(bool p_enabled);
	bool is_current() const;
};

} // namespace godot

VARIANT_ENUM_CAST(godot::Camera3D::ProjectionType);
VARIANT_ENUM_CAST(godot::Camera3D::KeepAspect);
