#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

// A box a control draws behind its content; the stand-in keeps its margins, which give the control's
// minimum size and content rectangle, and draws nothing.
class StyleBox : public Resource {
	GDCLASS(StyleBox, Resource)

	float _content_margin[4] = { -1, -1, -1, -1 };

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

	STANDIN_INTERNAL()
	// The margin the style itself gives a side whose content margin is negative.
	virtual float _standin_style_margin(Side p_side) const;

public:
	void set_content_margin(Side p_margin, double p_offset);
	void set_content_margin_all(double p_offset);
	double get_content_margin(Side p_margin) const;
	double get_margin(Side p_margin) const;
	Vector2 get_minimum_size() const;
	Vector2 get_offset() const;
};

} // namespace godot
