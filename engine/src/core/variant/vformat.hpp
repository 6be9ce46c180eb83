#pragma once

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/string.hpp>

namespace godot {

// The engine's formatter behind String % and vformat: %d %i %x %X %o %c %s %f %e with flags, width and
// precision, %v for vectors, %%. r_error is set when the format and the arguments do not match.
String _standin_vformat(const String &p_format, const Array &p_args, bool *r_error = nullptr);

} // namespace godot
