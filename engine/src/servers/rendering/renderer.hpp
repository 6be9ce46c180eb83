#pragma once

// Engine-private: the CPU renderer behind ViewportTexture::get_image().

#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector2i.hpp>

namespace godot {
class Viewport;
} // namespace godot

namespace standin {

// The 3D world of p_viewport from its current camera as an RGBA8 image of p_size (alpha 1): the
// environment's background, the visible mesh and multimesh instances with a depth buffer, lit per vertex by
// every directional and omni light and the ambient light, with distance fog. Only the background without a
// current camera. The same scene gives the same bytes whatever the number of threads.
godot::Ref<godot::Image> render_viewport(godot::Viewport *p_viewport, const godot::Vector2i &p_size);

// Threads the renderer uses; 0 (the default) means one per core.
void set_render_thread_count(int p_count);

} // namespace standin
