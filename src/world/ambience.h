#pragma once

#include <godot_cpp/classes/node.hpp>

namespace godot {

class Ambience : public Node {
	GDCLASS(Ambience, Node)

protected:
	static void _bind_methods();
};

} // namespace godot
