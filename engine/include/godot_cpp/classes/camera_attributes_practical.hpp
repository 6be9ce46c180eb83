/*
 * Adds a far blur, a near blur and one shared amount to the exposure data of the base class. Each
 * setter writes a single field, so turning a side off keeps its distance and transition for when
 * it is turned on again. Near and far are not checked against each other.
 */
#pragma once

#include <godot_cpp/classes/camera_attributes.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// Depth-of-field blur in metres from the camera. The stand-in's renderer draws no blur; the settings are
// kept as data.
class CameraAttributesPractical : public CameraAttributes {
	GDCLASS(CameraAttributesPractical, CameraAttributes)

	bool _dof_blur_far_enabled = false;
	// In Godot the far blur starts at this distance and grows over the transition: with 10 and 5
	// it is zero at 10 m and full at 15 m.
	float _dof_blur_far_distance = 10.0f;
	float _dof_blur_far_transition = 5.0f;
	bool _dof_blur_near_enabled = false;
	// The near blur grows towards the camera: with 2 and 1 it is zero at 2 m and full at 1 m.
	float _dof_blur_near_distance = 2.0f;
	float _dof_blur_near_transition = 1.0f;
	// Shared by both sides, so changing it affects near and far blur alike.
	float _dof_blur_amount = 0.1f;

protected:
	static void _bind_methods();

public:
	void set_dof_blur_far_enabled(bool p_enabled) { _dof_blur_far_enabled = p_enabled; }
	bool is_dof_blur_far_enabled() const { return _dof_blur_far_enabled; }
	void set_dof_blur_far_distance(double p_distance) { _dof_blur_far_distance = p_distance; }
	double get_dof_blur_far_distance() const { return _dof_blur_far_distance; }
	void set_dof_blur_far_transition(double p_distance) { _dof_blur_far_transition = p_distance; }
	double get_dof_blur_far_transition() const { return _dof_blur_far_transition; }
	void set_dof_blur_near_enabled(bool p_enabled) { _dof_blur_near_enabled = p_enabled; }
	bool is_dof_blur_near_enabled() const { return _dof_blur_near_enabled; }
	void set_dof_blur_near_distance(double p_distance) { _dof_blur_near_distance = p_distance; }
	double get_dof_blur_near_distance() const { return _dof_blur_near_distance; }
	void set_dof_blur_near_transition(double p_distance) { _dof_blur_near_transition = p_distance; }
	double get_dof_blur_near_transition() const { return _dof_blur_near_transition; }
	void set_dof_blur_amount(double p_amount) { _dof_blur_amount = p_amount; }
	double get_dof_blur_amount() const { return _dof_blur_amount; }
};

} // namespace godot
