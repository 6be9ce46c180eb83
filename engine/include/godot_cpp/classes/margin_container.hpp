#pragma once

#include <godot_cpp/classes/container.hpp>

namespace godot {

// Insets its children by the theme constants "margin_left", "margin_top", "margin_right" and "margin_bottom".
class MarginContainer : public Container {
	GDCLASS(MarginContainer, Container)

protected:
	static void _bind_methods() {}
	void _notification(int p_what);
	Vector2 _standin_minimum_size() const override;
};

} // namespace godot
