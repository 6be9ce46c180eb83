#include "props/snowman.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Snowman::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_built"), &Snowman::get_built);
	ClassDB::bind_method(D_METHOD("get_building"), &Snowman::get_building);
	ClassDB::bind_method(D_METHOD("get_crunch_ready"), &Snowman::get_crunch_ready);
	ClassDB::bind_method(D_METHOD("get_puff_emitting"), &Snowman::get_puff_emitting);
}

bool Snowman::get_puff_emitting() const {
	return puff != nullptr && puff->is_emitting();
}

} // namespace godot
