#include "props/sprinkler.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Sprinkler::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_on"), &Sprinkler::get_on);
	ClassDB::bind_method(D_METHOD("get_uses"), &Sprinkler::get_uses);
}

} // namespace godot
