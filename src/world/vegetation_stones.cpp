#include "world/vegetation_scatter.h"

namespace godot {

void VegetationScatter::make_stone_resources() {
}

void VegetationScatter::place_rocks() {
}

void VegetationScatter::place_boulders() {
}

void VegetationScatter::place_reefs() {
}

} // namespace godot
