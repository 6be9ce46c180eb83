#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/typed_array.hpp>

namespace godot {

// Only what the stand-in needs to hand fonts around: nothing is shaped, measured or drawn.
class Font : public Resource {
	GDCLASS(Font, Resource)

	TypedArray<Font> _fallbacks;

protected:
	static void _bind_methods();

	STANDIN_INTERNAL()
	void _standin_copy_from(const Resource &p_source, bool p_subresources) override;

public:
	void set_fallbacks(const TypedArray<Font> &p_fallbacks);
	TypedArray<Font> get_fallbacks() const { return _fallbacks; }
	virtual String get_font_name() const;
	virtual String get_font_style_name() const;
};

} // namespace godot
