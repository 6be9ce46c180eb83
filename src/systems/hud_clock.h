#pragma once

#include "kit/node_ref.h"

#include <godot_cpp/classes/canvas_layer.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/string.hpp>

namespace godot {

class HBoxContainer;
class Label;
class SkyCycle;
class TextureRect;

// The wooden pill at the top of the screen: clock, phase of the day and weather, moon, day and
// temperature, with a drawing of the moon beside them. Everything comes from the sky; the text is written
// only when something in it changed and the moon drawn only when its phase moved.
class HUDClock : public CanvasLayer {
	GDCLASS(HUDClock, CanvasLayer)

public:
	static constexpr int ICON_SIZE = 64;

	NodePath sky_cycle_path;
	NodeRef<SkyCycle> sky;
	HBoxContainer *row = nullptr;
	Label *label = nullptr;
	TextureRect *icon = nullptr;
	Ref<ImageTexture> icon_texture;
	int icon_key = -1;
	int cached_minutes = -1;
	int cached_day = -1;
	int cached_temperature = -1;
	int cached_moon_index = -1;
	String cached_phase_name;

private:
	void _build();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	void set_sky_cycle_path(const NodePath &p_path);
	NodePath get_sky_cycle_path() const { return sky_cycle_path; }

	static String moon_name(int p_index);
	void refresh();
	void draw_icon(float p_phase);
};

} // namespace godot
