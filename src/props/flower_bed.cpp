#include "props/flower_bed.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void FlowerBed::_bind_methods() {}

} // namespace godot
