#include "interactables/farm_plot.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void FarmPlot::_bind_methods() {}

} // namespace godot
