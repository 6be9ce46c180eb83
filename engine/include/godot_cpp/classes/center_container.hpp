/*
 * Centres child controls inside itself. With the top-left flag on, Godot centres them on the
 * container's top-left corner instead.
 */
#pragma once

#include <godot_cpp/classes/container.hpp>

namespace godot {

class CenterContainer : public Container {
	GDCLASS(CenterContainer, Container)

	bool _use_top_left = false;

protected:
	static void _bind_methods();
	void _notification(int p_what);
	Vector2 _standin_minimum_size() const override;

public:
	void set_use_top_left(bool p_enable);
	bool is_using_top_left() const { return _use_top_left; }
};

} // namespace godot
