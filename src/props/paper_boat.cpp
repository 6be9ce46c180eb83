#include "props/paper_boat.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void PaperBoat::_bind_methods() {}

} // namespace godot
