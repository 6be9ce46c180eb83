#pragma once

#include <godot_cpp/classes/font.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

// The game's text font, "res://assets/fonts/NotoSansSC-Regular.ttf", through the resource cache; null when
// the project lacks it (asked first, so a missing file stays quiet) or it is not a font.
Ref<Font> load_game_font();

} // namespace godot
