#include "props/herb_bundles.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void HerbBundles::_bind_methods() {}

} // namespace godot
