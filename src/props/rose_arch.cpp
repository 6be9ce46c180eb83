#include "props/rose_arch.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void RoseArch::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &RoseArch::get_item_types);
	ClassDB::bind_method(D_METHOD("get_sway"), &RoseArch::get_sway);
}

} // namespace godot
