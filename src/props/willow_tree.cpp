#include "props/willow_tree.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void WillowTree::_bind_methods() {}

} // namespace godot
