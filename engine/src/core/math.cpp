/*
 * Integer modulo whose nonzero result takes the divisor's sign, unlike C++ %.
 */
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/math.hpp>

namespace godot {
namespace Math {

int64_t posmod(int64_t p_x, int64_t p_y) {
	ERR_FAIL_COND_V_MSG(p_y == 0, 0, "Division by zero in posmod is undefined. Returning 0 as fallback.");
	if (p_y == -1) {
		return 0; // INT64_MIN % -1 would overflow.
	}
	int64_t value = p_x % p_y;
	// For -7 and 3, % gives -1, so adding 3 yields 2.
	if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
		value += p_y;
	}
	return value;
}

} // namespace Math
} // namespace godot
