// expect: incomplete
// node.hpp only names InputEvent, as the generated header does: using an event needs its own header.
#include <godot_cpp/classes/node.hpp>

bool pressed(const godot::Ref<godot::InputEvent> &p_event) {
	return p_event->is_pressed();
}
