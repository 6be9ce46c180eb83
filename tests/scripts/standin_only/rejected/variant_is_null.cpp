// expect: is_null
#include <godot_cpp/variant/variant.hpp>

// Variant has no is_null member, so this must not compile.
bool empty(const godot::Variant &p_value) {
	return p_value.is_null();
}
