#pragma once

// Engine-private: the CPU renderer's stand-ins for the game's own spatial shaders, chosen by the
// shader's resource path. Each routine reads its material's uniforms once per frame and then gives a
// vertex's surface colour the way the shader's fragment does.

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <memory>

namespace godot {
class ShaderMaterial;
} // namespace godot

namespace standin {

struct RoutineVertex {
	// In the mesh's own space, as VERTEX is.
	godot::Vector3 local_position;
	godot::Vector3 world_position;
	godot::Vector3 world_normal;
	// Vertex colour times instance colour.
	godot::Color color;
	godot::Vector2 uv;
};

class ShaderRoutine {
public:
	virtual ~ShaderRoutine() = default;
	// Surface colour before lighting; alpha counts only where the routine's pass is not opaque.
	virtual godot::Color albedo(const RoutineVertex &p_vertex) const = 0;
	// A factor on the alpha that the fragment computes from UV alone and that changes faster than a
	// mesh's vertices do (a soft edge, folds); read per pixel when has_alpha_mask() says so.
	virtual bool has_alpha_mask() const { return false; }
	virtual float alpha_mask(float p_u, float p_v) const {
		(void)p_u;
		(void)p_v;
		return 1.0f;
	}
};

// How the renderer draws a surface whose shader has a routine.
struct RoutineSetup {
	enum Pass {
		PASS_OPAQUE,
		PASS_SCISSOR,
		PASS_BLEND,
	} pass = PASS_OPAQUE;
	float scissor = 0.5f;
	bool cull_disabled = false;
	// render_mode unshaded, fog_disabled and blend_add.
	bool unshaded = false;
	bool fog = true;
	bool additive = false;
	// A vertex() that turns the quad about its particle's origin towards the camera, keeping the
	// instance's scale: about the vertical only, or fully.
	enum Facing {
		FACING_NONE,
		FACING_CAMERA_Y,
		FACING_CAMERA,
	} facing = FACING_NONE;
	// Added after the light, the same over the whole surface.
	godot::Color emission = godot::Color(0, 0, 0, 0);
	// Multiplied in per pixel (colour and alpha), as the shader's texture read does.
	godot::Ref<godot::Texture2D> texture;
};

// A canvas_item shader on a rect that covers the screen: its COLOR at a point of the rect (0..1 across
// and down).
class CanvasRoutine {
public:
	virtual ~CanvasRoutine() = default;
	virtual godot::Color color(float p_u, float p_v) const = 0;
};

std::shared_ptr<const CanvasRoutine> make_canvas_routine(const godot::ShaderMaterial *p_material);

// The routine for the material's shader, or null when its shader has none (the caller keeps its own
// fallback).
std::shared_ptr<const ShaderRoutine> make_shader_routine(const godot::ShaderMaterial *p_material, RoutineSetup &r_setup);

} // namespace standin
