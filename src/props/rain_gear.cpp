#include "props/rain_gear.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void RainGear::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &RainGear::get_item_types);
	ClassDB::bind_method(D_METHOD("get_water_level"), &RainGear::get_water_level);
	ClassDB::bind_method(D_METHOD("get_splashing"), &RainGear::get_splashing);
}

} // namespace godot
