// expect: a stand-in call
#include <godot_cpp/classes/node.hpp>

void wake(godot::Node *p_node) {
	p_node->call_with("wake", nullptr, 0);
}
