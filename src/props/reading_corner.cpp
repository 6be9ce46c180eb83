#include "props/reading_corner.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

void ReadingCorner::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &ReadingCorner::get_item_types);
	ClassDB::bind_method(D_METHOD("get_lamp_on"), &ReadingCorner::get_lamp_on);
	ClassDB::bind_method(D_METHOD("get_steam_on"), &ReadingCorner::get_steam_on);
}

} // namespace godot
