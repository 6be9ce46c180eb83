/*
 * Turns the clock and the weather into a few clamped factors, and makes the partly configured
 * nodes, meshes and materials that the sky's builders finish. The functions keep no state of their
 * own. A returned node belongs to the caller, who adds it to the tree, while make_dot_billboard
 * changes a material that already exists.
 */
#include "world/sky_cycle_parts.h"

#include "world/sky_cycle.h"

#include <godot_cpp/core/math.hpp>

#include <cmath>

namespace godot {

SkyLight sky_light(const SkyCycle &p_sky) {
	SkyLight l;
	// A time of 0.25 gives 0, 0.5 gives 1, 0.75 gives 0 again and 0 gives -1.
	l.s = std::sin((p_sky.time_of_day - 0.25f) * float(Math_TAU));
	// Day is already full once s reaches a third.
	l.day = Math::clamp(3.0f * l.s, 0.0f, 1.0f);
	// Night is 0 down to s = -0.02 and full from -0.12; at -0.07 it is 0.5. Between -0.02 and 0
	// both day and night are 0.
	l.night = 1.0f - Math::clamp((l.s + 0.12f) / 0.1f, 0.0f, 1.0f);
	// Full cloud with full rain would give 0.8, so the cap holds it at 0.75.
	l.overcast = Math::clamp(0.5f * p_sky.cloud + 0.3f * p_sky.rain_amount, 0.0f, 0.75f);
	return l;
}

CPUParticles3D *make_sky_emitter(const SkyEmitter &p_settings, const Ref<Mesh> &p_mesh) {
	CPUParticles3D *particles = memnew(CPUParticles3D);
	particles->set_name(p_settings.name);
	particles->set_amount(p_settings.amount);
	particles->set_lifetime(p_settings.lifetime);
	particles->set_mesh(p_mesh);
	particles->set_direction(p_settings.direction);
	particles->set_spread(p_settings.spread);
	particles->set_gravity(p_settings.gravity);
	particles->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, p_settings.velocity_min);
	particles->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, p_settings.velocity_max);
	if (p_settings.scale_max > 0.0f) {
		particles->set_param_min(CPUParticles3D::PARAM_SCALE, p_settings.scale_min);
		particles->set_param_max(CPUParticles3D::PARAM_SCALE, p_settings.scale_max);
	}
	particles->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	particles->set_emission_box_extents(p_settings.box_extents);
	return particles;
}

Ref<StandardMaterial3D> make_unshaded_material(const Color &p_albedo) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	material->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	material->set_albedo(p_albedo);
	return material;
}

void make_dot_billboard(const Ref<StandardMaterial3D> &p_material, const Ref<Texture2D> &p_dot) {
	p_material->set_billboard_mode(BaseMaterial3D::BILLBOARD_ENABLED);
	// Without this flag billboarding drops the instance's scale and dots of different scales would
	// look the same size.
	p_material->set_flag(BaseMaterial3D::FLAG_BILLBOARD_KEEP_SCALE, true);
	p_material->set_texture(BaseMaterial3D::TEXTURE_ALBEDO, p_dot);
}

Ref<QuadMesh> make_sky_quad(const Vector2 &p_size, const Ref<Material> &p_material) {
	Ref<QuadMesh> quad;
	quad.instantiate();
	quad->set_size(p_size);
	quad->set_material(p_material);
	return quad;
}

ColorRect *make_full_screen_rect(const Color &p_color) {
	ColorRect *rect = memnew(ColorRect);
	rect->set_anchors_preset(Control::PRESET_FULL_RECT);
	// A control stops the mouse by default, so a full-screen one would swallow the clicks meant
	// for what lies below.
	rect->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	rect->set_color(p_color);
	return rect;
}

} // namespace godot
