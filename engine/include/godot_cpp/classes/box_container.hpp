/*
 * Arranges child controls along one axis, picked by a flag, with an alignment for the group. The
 * setters are out of line, while the layout work sits in a private resort step next to the
 * notification handler and the minimum size override.
 */
#pragma once

#include <godot_cpp/classes/container.hpp>

namespace godot {

class BoxContainer : public Container {
	GDCLASS(BoxContainer, Container)

public:
	enum AlignmentMode {
		ALIGNMENT_BEGIN = 0,
		ALIGNMENT_CENTER = 1,
		ALIGNMENT_END = 2,
	};

private:
	bool _vertical = false;
	AlignmentMode _alignment = ALIGNMENT_BEGIN;

	void _resort();

protected:
	static void _bind_methods();
	void _notification(int p_what);
	Vector2 _standin_minimum_size() const override;

public:
	// Delegates with false, so a default-built container runs horizontally.
	BoxContainer()
			: BoxContainer(false) {}
	Control *add_spacer(bool p_begin);
	void set_alignment(AlignmentMode p_alignment);
	AlignmentMode get_alignment() const { return _alignment; }
	void set_vertical(bool p_vertical);
	bool is_vertical() const { return _vertical; }

	STANDIN_INTERNAL()
	explicit BoxContainer(bool p_vertical);
};

} // namespace godot

VARIANT_ENUM_CAST(godot::BoxContainer::AlignmentMode);
