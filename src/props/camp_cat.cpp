#include "props/camp_cat.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void CampCat::_bind_methods() {}

} // namespace godot
