#pragma once

#include "props/decor_set.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>

namespace godot {

class SkyCycle;

// A wall shelf of kitchen things: teapot and cups, two jars of preserve, a loaf on its board and a lit
// candle, with dried herbs hanging below one end. The flame flickers, the herbs sway, and in the morning
// steam rises from the teapot's spout.
class KitchenShelf : public Node3D {
	GDCLASS(KitchenShelf, Node3D)

public:
	static constexpr float WALL_YAW = -1.5708f;

	Node3D *dried_herbs = nullptr;
	MeshInstance3D *flame = nullptr;
	CPUParticles3D *tea_steam = nullptr;
	NodeRef<SkyCycle> sky;
	float anim_time = 0.0f;
	bool steam_on = false;
	float herbs_sway = 0.0f;

	// The flame's scale at animation time p_t: it flickers between 0.6 and 1.1 of its height.
	static Vector3 flame_scale(float p_t);
	// Tea is brewed in the morning only, between the two bounds.
	static bool steam_time(float p_time_of_day);

private:
	void add_tea_steam();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	int get_item_types() const { return DECOR_ITEM_TYPES; }
	// The candle is never put out.
	bool get_flame_on() const { return true; }
	bool get_steam_on() const { return steam_on; }
	float get_herbs_sway() const { return herbs_sway; }

	// One frame of flicker, steam and sway.
	void advance(float p_dt);
};

} // namespace godot
