#pragma once

#include <godot_cpp/classes/control.hpp>

namespace godot {

// Lays out its child controls at a deferred sort, after any change of their number, order, visibility,
// size flags or minimum sizes, or of its own size.
class Container : public Control {
	GDCLASS(Container, Control)

	bool _pending_sort = false;

	void _sort_children();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	static constexpr int NOTIFICATION_PRE_SORT_CHILDREN = 50;
	static constexpr int NOTIFICATION_SORT_CHILDREN = 51;

	Container();
	void queue_sort();
	void fit_child_in_rect(Control *p_child, const Rect2 &p_rect);
	STANDIN_INTERNAL()
	// The children this container arranges: visible controls that are not top level.
	Control *_standin_sortable_child(int32_t p_index) const;
};

} // namespace godot
