// expect: operator\*=|no match|private
// Vector2i multiplies in place by a number only.
#include <godot_cpp/variant/vector2i.hpp>

godot::Vector2i stretch(godot::Vector2i p_v) {
	p_v *= godot::Vector2i(2, 3);
	return p_v;
}
