#include "props/camp_guitar.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void CampGuitar::_bind_methods() {}

} // namespace godot
