#include "props/weather_station.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void WeatherStation::_bind_methods() {}

} // namespace godot
