/*
 * Holds a countdown and its three switches as plain data; SceneTree, a friend, can reach the
 * private fields directly, and nothing here advances the time.
 */
#pragma once

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class SceneTreeTimer : public RefCounted {
	GDCLASS(SceneTreeTimer, RefCounted)

	friend class SceneTree;
	double _time_left = 0.0;
	bool _process_always = true;
	bool _process_in_physics = false;
	bool _ignore_time_scale = false;

protected:
	static void _bind_methods();

public:
	void set_time_left(double p_time) { _time_left = p_time; }
	double get_time_left() const { return _time_left; }
};

} // namespace godot
