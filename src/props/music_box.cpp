#include "props/music_box.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void MusicBox::_bind_methods() {}

} // namespace godot
