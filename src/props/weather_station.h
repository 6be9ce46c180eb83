#pragma once

#include "props/decor_set.h"

namespace godot {

class SkyCycle;

// A garden weather station on a post: the anemometer spins and the windsock rises with the rain, the
// jar fills with it and the thermometer falls with snow.
class WeatherStation : public Node3D {
	GDCLASS(WeatherStation, Node3D)

public:
	Node3D *anemometer = nullptr;
	Node3D *windsock = nullptr;
	Node3D *vane = nullptr;
	MeshInstance3D *rain_water = nullptr;
	MeshInstance3D *thermo_column = nullptr;
	NodeRef<SkyCycle> sky;
	float elapsed = 0.0f;
	// 0.6 + 3.4 × the rain amount once the sky is known.
	float wind = 0.0f;
	float rain_level = 0.0f;
	float temp_level = 0.7f;

	int get_item_types() const { return DECOR_ITEM_TYPES; }
	float get_wind() const { return wind; }
	float get_rain_level() const { return rain_level; }
	float get_temp_level() const { return temp_level; }

protected:
	static void _bind_methods();
	void _notification(int p_what);

private:
	void process_frame(float p_delta);
};

} // namespace godot
