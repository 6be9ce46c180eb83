#pragma once

#include <godot_cpp/classes/container.hpp>

namespace godot {

// Places its children inside the margins of its "panel" style box.
class PanelContainer : public Container {
	GDCLASS(PanelContainer, Container)

protected:
	static void _bind_methods() {}
	void _notification(int p_what);
	Vector2 _standin_minimum_size() const override;

public:
	PanelContainer();
};

} // namespace godot
