/*
 * Holds exposure values as plain data, which CameraAttributesPractical extends with blur settings.
 * The setters neither clamp nor signal a change, so whoever holds the resource learns of a new
 * value by reading it again.
 */
#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// Exposure settings a camera or an environment carries. The stand-in's renderer keeps them as data.
class CameraAttributes : public Resource {
	GDCLASS(CameraAttributes, Resource)

	float _exposure_multiplier = 1.0f;
	float _exposure_sensitivity = 100.0f;
	// The scale and speed below are independent of this switch and keep their values while it is
	// off.
	bool _auto_exposure_enabled = false;
	// Kept as float behind double accessors: 0.4 set as a double reads back as about 0.400000006,
	// so compare with a tolerance.
	float _auto_exposure_scale = 0.4f;
	float _auto_exposure_speed = 0.5f;

protected:
	static void _bind_methods();

public:
	void set_exposure_multiplier(double p_multiplier) { _exposure_multiplier = p_multiplier; }
	double get_exposure_multiplier() const { return _exposure_multiplier; }
	void set_exposure_sensitivity(double p_sensitivity) { _exposure_sensitivity = p_sensitivity; }
	double get_exposure_sensitivity() const { return _exposure_sensitivity; }
	void set_auto_exposure_enabled(bool p_enabled) { _auto_exposure_enabled = p_enabled; }
	bool is_auto_exposure_enabled() const { return _auto_exposure_enabled; }
	void set_auto_exposure_scale(double p_scale) { _auto_exposure_scale = p_scale; }
	double get_auto_exposure_scale() const { return _auto_exposure_scale; }
	void set_auto_exposure_speed(double p_speed) { _auto_exposure_speed = p_speed; }
	double get_auto_exposure_speed() const { return _auto_exposure_speed; }
};

} // namespace godot
