#pragma once

#include <godot_cpp/classes/node.hpp>

namespace godot {

class SaveSystem : public Node {
	GDCLASS(SaveSystem, Node)

protected:
	static void _bind_methods();
};

} // namespace godot
