/*
 * Loads the game font through the resource loader, giving null when the loader or file is missing
 * or the cast fails.
 */
#include "kit/font.h"

#include <godot_cpp/classes/resource_loader.hpp>

namespace godot {

Ref<Font> load_game_font() {
	const String path = "res://assets/fonts/NotoSansSC-Regular.ttf";
	ResourceLoader *loader = ResourceLoader::get_singleton();
	if (loader == nullptr || !loader->exists(path)) {
		return Ref<Font>();
	}
	return Ref<Font>(Object::cast_to<Font>(loader->load(path).ptr()));
}

} // namespace godot
