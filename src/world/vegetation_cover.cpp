#include "world/vegetation_scatter.h"

namespace godot {

void VegetationScatter::make_cover_resources() {
}

void VegetationScatter::place_grass() {
}

void VegetationScatter::place_water_plants_and_flowers() {
}

void VegetationScatter::place_forest_floor() {
}

} // namespace godot
