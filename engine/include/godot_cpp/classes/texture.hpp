/*
 * A plain resource base for textures, adding no state or methods.
 */
#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

class Texture : public Resource {
	GDCLASS(Texture, Resource)
};

} // namespace godot
