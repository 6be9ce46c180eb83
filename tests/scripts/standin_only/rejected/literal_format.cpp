// expect: operator%|invalid operands
// The formatter is a member of String: a bare C string has none.
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>

godot::String count(int p_count) {
	return "%d fish" % godot::Variant(p_count);
}
