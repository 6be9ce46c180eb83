#pragma once

namespace godot {
class Theme;
}

namespace standin {

// The engine's default theme at scale 1: the items the stand-in's controls read (font size 16, the
// separations, margins, colours and style boxes). Made once and kept for the whole process.
godot::Theme *default_theme();

} // namespace standin
