#pragma once

// Pieces the sky's builders share: the light shorthands of the frame, emitters made from one row of settings, the unshaded see-through
// material every sky visual starts from, camera-facing dots, particle quads and full-screen overlays.

#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/quad_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/texture2d.hpp>

namespace godot {

class SkyCycle;

// The shorthands every formula of the sky uses, from the clock and the amounts of this frame: the sun's
// height s, how much of day and of night it is, and how overcast.
struct SkyLight {
	float s = 0.0f;
	float day = 0.0f;
	float night = 0.0f;
	float overcast = 0.0f;
};

SkyLight sky_light(const SkyCycle &p_sky);

// An emitter's settings; a zero scale range keeps the engine's default scale.
struct SkyEmitter {
	const char *name;
	int amount;
	double lifetime;
	Vector3 direction;
	float spread;
	Vector3 gravity;
	float velocity_min;
	float velocity_max;
	float scale_min;
	float scale_max;
	Vector3 box_extents;
};

// A box emitter with p_settings drawing p_mesh, not yet added to the tree.
CPUParticles3D *make_sky_emitter(const SkyEmitter &p_settings, const Ref<Mesh> &p_mesh);
// Unshaded, alpha-blended and out of the fog, with p_albedo.
Ref<StandardMaterial3D> make_unshaded_material(const Color &p_albedo);
// A camera-facing dot: billboard that keeps the instance scale, textured with p_dot.
void make_dot_billboard(const Ref<StandardMaterial3D> &p_material, const Ref<Texture2D> &p_dot);
Ref<QuadMesh> make_sky_quad(const Vector2 &p_size, const Ref<Material> &p_material);
// A rectangle over the whole screen that lets the mouse through, not yet added to the tree.
ColorRect *make_full_screen_rect(const Color &p_color);

} // namespace godot
