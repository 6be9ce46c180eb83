#include "world/vegetation_scatter.h"

namespace godot {

void VegetationScatter::make_tree_resources() {
}

void VegetationScatter::place_trees() {
}

void VegetationScatter::place_bushes_and_berries() {
}

void VegetationScatter::place_stumps() {
}

} // namespace godot
