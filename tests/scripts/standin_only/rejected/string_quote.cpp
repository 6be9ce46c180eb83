// expect: quote
#include <godot_cpp/variant/string.hpp>

// String has no quote member here, so this must not compile.
godot::String quoted(const godot::String &p_text) {
	return p_text.quote();
}
