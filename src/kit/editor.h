#pragma once

namespace godot {

// True while the game's nodes run inside the editor: a node then builds nothing and never processes.
bool in_editor();

} // namespace godot
