// expect: expected unqualified-id
// callable_mp is a macro: it takes no namespace in front of it.
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/variant/callable_method_pointer.hpp>

godot::Callable leave(godot::Node *p_node) {
	return godot::callable_mp(p_node, &godot::Node::queue_free);
}
