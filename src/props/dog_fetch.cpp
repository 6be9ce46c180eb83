#include "props/dog_fetch.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void DogFetch::_bind_methods() {}

} // namespace godot
