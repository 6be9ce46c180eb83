// expect: math_defs.hpp
// The constants live in core/math.hpp; the binding layer has no core/math_defs.hpp.
#include <godot_cpp/core/math_defs.hpp>

double turn() {
	return Math_TAU;
}
