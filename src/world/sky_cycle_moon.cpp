/*
 * Builds the moon and the strip of moonlight that goes with it. Both nodes start hidden and their
 * materials start at zero alpha, so nothing shows until visibility and alpha are both raised. Each
 * builder makes a material, puts it on a mesh, hangs the mesh on a node and adds that node as a
 * child, which hands its ownership to the scene tree. The materials stay in members so that later
 * changes can reach them.
 */
#include "world/sky_cycle.h"
#include "world/sky_cycle_parts.h"

#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// Rippled moonlight along the path (v), fading to nothing at both edges across it (c).
Ref<ImageTexture> make_moon_path_texture() {
	Ref<Image> image = Image::create_empty(96, 96, false, Image::FORMAT_RGBA8);
	for (int y = 0; y < 96; y++) {
		for (int x = 0; x < 96; x++) {
			const float v = (float(y) + 0.5f) / 96.0f;
			const float c = 2.0f * (float(x) + 0.5f) / 96.0f - 1.0f;
			// The outermost pixel centres have |c| of about 0.99, which leaves an edge factor
			// below 0.001.
			const float edge = std::pow(std::max(1.0f - std::fabs(c), 0.0f), 1.6f);
			const float ripple1 = std::sin(12.0f * v + 7.0f * c);
			const float ripple2 = std::sin(1.6f * ripple1 + 54.0f * v);
			// As ripple2 swings from -1 to 1 the bracket runs from 0.37 to 1, so even a dark
			// ripple keeps over a third of the light before the edge fade.
			const float alpha = ((0.45f * ripple2 + 0.55f) * 0.7f + 0.3f) * edge;
			image->set_pixel(x, y, Color(0.86f, 0.92f, 1.0f, alpha));
		}
	}
	return ImageTexture::create_from_image(image);
}

} // namespace

void SkyCycle::build_moon() {
	ResourceLoader *loader = ResourceLoader::get_singleton();
	// A missing loader or shader leaves this null. The call creates either moon_material or
	// moon_fallback_material, not both, so code that fades the moon must check which one is valid.
	Ref<Shader> shader = loader ? Ref<Shader>(loader->load("res://assets/moon.gdshader")) : Ref<Shader>();
	Ref<SphereMesh> sphere;
	sphere.instantiate();
	if (shader.is_valid()) {
		moon_material.instantiate();
		moon_material->set_shader(shader);
		moon_material->set_shader_parameter("alpha", 0.0f);
		moon_material->set_shader_parameter("phase", 0.5f);
		sphere->set_radius(5.2f);
		// A SphereMesh is round only when its height is twice its radius, so change the two
		// together.
		sphere->set_height(10.4f);
		sphere->set_radial_segments(48);
		sphere->set_rings(24);
		sphere->set_material(moon_material);
	} else {
		// Without its shader the moon is a larger glowing ball and shows no phase.
		moon_fallback_material = make_unshaded_material(Color(0.93f, 0.94f, 1.0f, 0.0f));
		moon_fallback_material->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
		moon_fallback_material->set_emission(Color(0.5f, 0.55f, 0.72f, 1.0f));
		moon_fallback_material->set_emission_energy_multiplier(0.3f);
		sphere->set_radius(6.0f);
		sphere->set_height(12.0f);
		sphere->set_radial_segments(24);
		sphere->set_rings(12);
		sphere->set_material(moon_fallback_material);
	}
	moon = memnew(MeshInstance3D);
	moon->set_name("Moon");
	moon->set_mesh(sphere);
	moon->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	moon->set_visible(false);
	add_child(moon);
}

void SkyCycle::build_moon_path() {
	moon_path_material = make_unshaded_material(Color(1, 1, 1, 0));
	moon_path_material->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
	moon_path_material->set_texture(BaseMaterial3D::TEXTURE_ALBEDO, make_moon_path_texture());
	// The texture repeats five times along the path.
	moon_path_material->set_uv1_scale(Vector3(1, 5, 1));
	Ref<PlaneMesh> plane;
	plane.instantiate();
	// With five repeats over 32 units, each repeat of the ripples is 6.4 units long.
	plane->set_size(Vector2(5.2f, 32.0f));
	plane->set_material(moon_path_material);
	moon_path = memnew(MeshInstance3D);
	moon_path->set_name("MoonPath");
	moon_path->set_mesh(plane);
	moon_path->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	moon_path->set_visible(false);
	add_child(moon_path);
}

} // namespace godot
