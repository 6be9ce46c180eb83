#pragma once

#include <godot_cpp/classes/node.hpp>

namespace godot {

class FishingSystem : public Node {
	GDCLASS(FishingSystem, Node)

protected:
	static void _bind_methods();
};

} // namespace godot
