// expect: incomplete
// The array header names Variant without defining it; reading an element needs the variant header.
#include <godot_cpp/variant/array.hpp>

int64_t first_number(const godot::Array &p_values) {
	return int64_t(p_values[0]);
}
