// expect: get_ticks_msec
// The clock is Time's, not the operating system's.
#include <godot_cpp/classes/os.hpp>

uint64_t now_msec() {
	return godot::OS::get_singleton()->get_ticks_msec();
}
