#include "props/bookshelf.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Bookshelf::_bind_methods() {}

} // namespace godot
