// expect: operator\+|ambiguous|private
// A const String plus a C string is ambiguous in the binding layer (String or StringName).
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>

godot::String greeting(const godot::String &p_name) {
	return p_name + "!";
}
