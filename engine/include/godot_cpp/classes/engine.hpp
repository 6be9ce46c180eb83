/*
 * Holds engine-wide timing settings and answers timing questions through one shared object. Tick
 * rate, frame cap and time scale are stored as given, with no range check, while the frame rate
 * and the interpolation fraction are constants.
 */
#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class Engine : public Object {
	GDCLASS(Engine, Object)

	double _time_scale = 1.0;
	int32_t _physics_ticks_per_second = 60;
	int32_t _max_fps = 0;

protected:
	static void _bind_methods();

public:
	static Engine *get_singleton();

	bool is_editor_hint() const;
	// Does not follow the frame cap: after set_max_fps(30) this still returns 60.0.
	double get_frames_per_second() const { return 60.0; }
	int32_t get_physics_ticks_per_second() const { return _physics_ticks_per_second; }
	void set_physics_ticks_per_second(int32_t p_ticks) { _physics_ticks_per_second = p_ticks; }
	int32_t get_max_fps() const { return _max_fps; }
	void set_max_fps(int32_t p_fps) { _max_fps = p_fps; }
	uint64_t get_process_frames() const;
	uint64_t get_physics_frames() const;
	// Drawn and processed frames are one count here, narrowed from 64 to 32 bits.
	int32_t get_frames_drawn() { return int32_t(get_process_frames()); }
	double get_time_scale() { return _time_scale; }
	void set_time_scale(double p_scale) { _time_scale = p_scale; }
	double get_physics_interpolation_fraction() const { return 0.0; }
	Dictionary get_version_info() const;
	bool is_in_physics_frame() const;
	bool has_singleton(const StringName &p_name) const;
	Object *get_singleton(const StringName &p_name) const;
};

} // namespace godot
