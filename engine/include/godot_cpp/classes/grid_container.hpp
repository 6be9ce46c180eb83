/*
 * Keeps a column count, one by default, and hooks into container notifications and minimum-size
 * calculation to arrange children in a grid.
 */
#pragma once

#include <godot_cpp/classes/container.hpp>

namespace godot {

class GridContainer : public Container {
	GDCLASS(GridContainer, Container)

	int32_t _columns = 1;

	void _resort();

protected:
	static void _bind_methods();
	void _notification(int p_what);
	Vector2 _standin_minimum_size() const override;

public:
	void set_columns(int32_t p_columns);
	int32_t get_columns() const { return _columns; }
};

} // namespace godot
