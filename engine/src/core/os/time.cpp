#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/time.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <chrono>

namespace godot {

Time *Time::get_singleton() {
	static Time *singleton = memnew(Time);
	return singleton;
}

// One start for both clocks, so OS and Time agree on every tick.
uint64_t Time::get_ticks_msec() const {
	return OS::get_singleton()->get_ticks_msec();
}

uint64_t Time::get_ticks_usec() const {
	return OS::get_singleton()->get_ticks_usec();
}

double Time::get_unix_time_from_system() const {
	const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
	return double(std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count()) / 1e6;
}

void Time::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_ticks_msec"), &Time::get_ticks_msec);
	ClassDB::bind_method(D_METHOD("get_ticks_usec"), &Time::get_ticks_usec);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_system"), &Time::get_unix_time_from_system);
}

} // namespace godot
