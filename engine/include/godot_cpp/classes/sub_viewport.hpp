/*
 * Adds a settable size and two redraw settings to the base viewport. Both size getters read the
 * same field, so base code and callers agree on it. The clear and update modes are stored and
 * returned without starting a redraw from their setters.
 */
#pragma once

#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/variant/vector2i.hpp>

namespace godot {

// An offscreen viewport: what it shows is read through get_texture(), whose size is the viewport's.
class SubViewport : public Viewport {
	GDCLASS(SubViewport, Viewport)

public:
	enum ClearMode {
		CLEAR_MODE_ALWAYS,
		CLEAR_MODE_NEVER,
		CLEAR_MODE_ONCE,
	};
	enum UpdateMode {
		UPDATE_DISABLED,
		UPDATE_ONCE,
		UPDATE_WHEN_VISIBLE,
		UPDATE_WHEN_PARENT_VISIBLE,
		UPDATE_ALWAYS,
	};

private:
	Vector2i _size = Vector2i(512, 512);
	ClearMode _clear_mode = CLEAR_MODE_ALWAYS;
	UpdateMode _update_mode = UPDATE_WHEN_VISIBLE;

protected:
	static void _bind_methods();

	// The base class knows no fixed size field of this class, so it asks through this override.
	STANDIN_INTERNAL()
	Vector2i _standin_size() const override { return _size; }

public:
	// Unlike the mode setters this is defined out of line.
	void set_size(const Vector2i &p_size);
	Vector2i get_size() const { return _size; }
	void set_clear_mode(ClearMode p_mode) { _clear_mode = p_mode; }
	ClearMode get_clear_mode() const { return _clear_mode; }
	void set_update_mode(UpdateMode p_mode) { _update_mode = p_mode; }
	UpdateMode get_update_mode() const { return _update_mode; }
};

} // namespace godot

VARIANT_ENUM_CAST(godot::SubViewport::ClearMode);
VARIANT_ENUM_CAST(godot::SubViewport::UpdateMode);
