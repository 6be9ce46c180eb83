#include "props/picnic_food.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void PicnicFood::_bind_methods() {}

} // namespace godot
