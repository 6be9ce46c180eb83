/*
 * Stores the look of a sky made of two colour gradients, one above the horizon and one below it,
 * plus the settings of the sun's disc. Each half has its own pair of colours, a curve and an
 * energy multiplier, and the accessors are independent stores, so they can be called in any order.
 */
#pragma once

#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/variant/color.hpp>

namespace godot {

class ProceduralSkyMaterial : public Material {
	GDCLASS(ProceduralSkyMaterial, Material)

	Color _sky_top_color = Color(0.385f, 0.454f, 0.55f, 1);
	// Same default as _ground_horizon_color, so the two halves meet at the horizon without a
	// visible step. Changing only one of them creates an edge there.
	Color _sky_horizon_color = Color(0.6463f, 0.6558f, 0.6708f, 1);
	float _sky_curve = 0.15f;
	// A factor on the sky colours, so 1 leaves them as given; the ground has its own.
	float _sky_energy_multiplier = 1.0f;
	Color _ground_bottom_color = Color(0.2f, 0.169f, 0.133f, 1);
	Color _ground_horizon_color = Color(0.6463f, 0.6558f, 0.6708f, 1);
	float _ground_curve = 0.02f;
	float _ground_energy_multiplier = 1.0f;
	// In degrees, as the setter's argument name says, not radians.
	float _sun_angle_max = 30.0f;
	float _sun_curve = 0.15f;
	bool _use_debanding = true;

protected:
	static void _bind_methods();

public:
	void set_sky_top_color(const Color &p_color) { _sky_top_color = p_color; }
	Color get_sky_top_color() const { return _sky_top_color; }
	void set_sky_horizon_color(const Color &p_color) { _sky_horizon_color = p_color; }
	Color get_sky_horizon_color() const { return _sky_horizon_color; }
	// Stored as a float, like the other scalars here, so 0.15 reads back as about 0.150000006.
	void set_sky_curve(double p_curve) { _sky_curve = p_curve; }
	double get_sky_curve() const { return _sky_curve; }
	void set_sky_energy_multiplier(double p_multiplier) { _sky_energy_multiplier = p_multiplier; }
	double get_sky_energy_multiplier() const { return _sky_energy_multiplier; }
	void set_ground_bottom_color(const Color &p_color) { _ground_bottom_color = p_color; }
	Color get_ground_bottom_color() const { return _ground_bottom_color; }
	void set_ground_horizon_color(const Color &p_color) { _ground_horizon_color = p_color; }
	Color get_ground_horizon_color() const { return _ground_horizon_color; }
	void set_ground_curve(double p_curve) { _ground_curve = p_curve; }
	double get_ground_curve() const { return _ground_curve; }
	void set_ground_energy_multiplier(double p_energy) { _ground_energy_multiplier = p_energy; }
	double get_ground_energy_multiplier() const { return _ground_energy_multiplier; }
	void set_sun_angle_max(double p_degrees) { _sun_angle_max = p_degrees; }
	double get_sun_angle_max() const { return _sun_angle_max; }
	void set_sun_curve(double p_curve) { _sun_curve = p_curve; }
	double get_sun_curve() const { return _sun_curve; }
	void set_use_debanding(bool p_use) { _use_debanding = p_use; }
	bool get_use_debanding() const { return _use_debanding; }
};

} // namespace godot
