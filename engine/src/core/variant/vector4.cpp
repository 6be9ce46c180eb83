/*
 * Converts between Vector4 and Vector4i one component at a time, leaving the narrowing to integers
 * to float_to_int32.
 */
#include <godot_cpp/variant/vector4.hpp>
#include <godot_cpp/variant/vector4i.hpp>

#include "float_to_int.h"

namespace godot {

Vector4::operator Vector4i() const {
	return Vector4i(float_to_int32(x), float_to_int32(y), float_to_int32(z), float_to_int32(w));
}

Vector4i::operator Vector4() const {
	return Vector4((real_t)x, (real_t)y, (real_t)z, (real_t)w);
}

} // namespace godot
