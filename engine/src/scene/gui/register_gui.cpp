/*
 * Makes the GUI classes known to ClassDB in a single call, so that they can be looked up by name
 * and their bound methods reached. The order of the list goes from base to derived, because a
 * class's registration refers to its parent's.
 */
#include <godot_cpp/classes/box_container.hpp>
#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/center_container.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/container.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/font_variation.hpp>
#include <godot_cpp/classes/grid_container.hpp>
#include <godot_cpp/classes/h_box_container.hpp>
#include <godot_cpp/classes/h_slider.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/margin_container.hpp>
#include <godot_cpp/classes/panel.hpp>
#include <godot_cpp/classes/panel_container.hpp>
#include <godot_cpp/classes/progress_bar.hpp>
#include <godot_cpp/classes/style_box_empty.hpp>
#include <godot_cpp/classes/style_box_flat.hpp>
#include <godot_cpp/classes/style_box_texture.hpp>
#include <godot_cpp/classes/system_font.hpp>
#include <godot_cpp/classes/text_server.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_cpp/classes/theme.hpp>
#include <godot_cpp/classes/v_box_container.hpp>
#include <godot_cpp/classes/v_slider.hpp>
#include <godot_cpp/core/class_db.hpp>

#include "core/register_engine_classes.hpp"

namespace standin {

// Bases that aren't in this list, such as Node, Resource and Font, have to be registered before
// this is called. A new class belongs below its own parent.
void register_gui_classes() {
	using namespace godot;
	// Abstract registration makes a class known without letting ClassDB create instances of it.
	ClassDB::register_abstract_class<TextServer>();
	ClassDB::register_class<StyleBox>();
	ClassDB::register_class<StyleBoxEmpty>();
	ClassDB::register_class<StyleBoxFlat>();
	ClassDB::register_class<StyleBoxTexture>();
	ClassDB::register_class<Theme>();
	ClassDB::register_class<SystemFont>();
	ClassDB::register_class<FontVariation>();
	// Root of the controls below; Control and then Container must follow it before the concrete
	// layouts.
	ClassDB::register_abstract_class<CanvasItem>();
	ClassDB::register_class<Control>();
	ClassDB::register_class<Container>();
	ClassDB::register_class<BoxContainer>();
	ClassDB::register_class<HBoxContainer>();
	ClassDB::register_class<VBoxContainer>();
	ClassDB::register_class<GridContainer>();
	ClassDB::register_class<CenterContainer>();
	ClassDB::register_class<MarginContainer>();
	ClassDB::register_class<PanelContainer>();
	ClassDB::register_class<Panel>();
	ClassDB::register_class<ColorRect>();
	ClassDB::register_class<TextureRect>();
	ClassDB::register_class<Label>();
	ClassDB::register_abstract_class<BaseButton>();
	ClassDB::register_class<Button>();
	ClassDB::register_class<Range>();
	// Abstract because its constructor needs an orientation, which HSlider and VSlider supply.
	ClassDB::register_abstract_class<Slider>();
	ClassDB::register_class<HSlider>();
	ClassDB::register_class<VSlider>();
	ClassDB::register_class<ProgressBar>();
}

} // namespace standin
