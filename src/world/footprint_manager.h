#pragma once

#include <godot_cpp/classes/node3d.hpp>

namespace godot {

class FootprintManager : public Node3D {
	GDCLASS(FootprintManager, Node3D)

protected:
	static void _bind_methods();

public:
	void _process(double p_delta) override;
};

} // namespace godot
