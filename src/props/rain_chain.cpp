#include "props/rain_chain.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void RainChain::_bind_methods() {}

} // namespace godot
