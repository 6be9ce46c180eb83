// Names that look like the stand-in's but are the binding layer's own, or only the game's.
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/node.hpp>

#include "world/standing_stones.h"

using namespace godot;

Ref<Image> make_mask() {
	return Image::create_empty(4, 4, false, Image::FORMAT_R8);
}

Ref<Image> copy_mask(const Ref<Image> &p_source) {
	return Image::create_from_data(4, 4, false, Image::FORMAT_R8, p_source->get_data());
}

void wake(Node *p_node) {
	p_node->call("wake");
	p_node->callv("wake", Array());
	p_node->call_deferred("wake");
	int standin_count = 0;
	(void)standin_count;
}
