#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// The engine's clocks. Ticks count from the engine's start on a steady clock.
class Time : public Object {
	GDCLASS(Time, Object)

protected:
	static void _bind_methods();

public:
	static Time *get_singleton();

	uint64_t get_ticks_msec() const;
	uint64_t get_ticks_usec() const;
	double get_unix_time_from_system() const;
};

} // namespace godot
