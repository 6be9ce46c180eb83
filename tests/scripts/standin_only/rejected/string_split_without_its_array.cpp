// expect: incomplete
// The string header names the packed string array; using one needs its own header.
#include <godot_cpp/variant/string.hpp>

int64_t field_count(const godot::String &p_line) {
	return p_line.split(",").size();
}
