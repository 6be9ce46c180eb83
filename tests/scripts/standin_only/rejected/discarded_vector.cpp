// expect: nodiscard|unused-result|warn_unused_result|ignoring return value
// The math structs are values: dropping a result is a mistake, and -Werror says so.
#include <godot_cpp/variant/vector3.hpp>

void normalise(godot::Vector3 &p_v) {
	p_v.normalized();
}
