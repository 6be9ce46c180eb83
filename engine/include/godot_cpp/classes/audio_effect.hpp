/*
 * Base type for audio effect resources, adding no state of its own.
 */
#pragma once

#include <godot_cpp/classes/resource.hpp>

namespace godot {

class AudioEffect : public Resource {
	GDCLASS(AudioEffect, Resource)

protected:
	static void _bind_methods() {}
};

} // namespace godot
