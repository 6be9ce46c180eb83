#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/register_engine_classes.hpp"

namespace standin {

void register_gui_classes() {
	using namespace godot;
	ClassDB::register_class<CanvasItem>();
	ClassDB::register_class<Control>();
	ClassDB::register_class<ColorRect>();
}

} // namespace standin
