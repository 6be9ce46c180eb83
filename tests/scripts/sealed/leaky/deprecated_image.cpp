// expect: the deprecated Image::create
#include <godot_cpp/classes/image.hpp>

godot::Ref<godot::Image> make_mask() {
	return godot::Image::create(4, 4, false, godot::Image::FORMAT_R8);
}
