#include "props/signpost.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Signpost::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_reads"), &Signpost::get_reads);
}

} // namespace godot
