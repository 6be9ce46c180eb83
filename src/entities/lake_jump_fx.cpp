#include "entities/lake_jump_fx.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void LakeJumpFx::_bind_methods() {}

} // namespace godot
