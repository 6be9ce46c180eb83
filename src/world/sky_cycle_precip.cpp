/*
 * Builds the falling rain and snow and the glints that lie near the ground at night. The emitters
 * get their motion from the constant rows and their look from a shared quad, then stay idle or
 * hidden until switched on. Rain and snow take their material from make_precip_material, which
 * also hands the shader version back through a member. Two orders matter: build_snow hangs its
 * emitter under the rain's root if that exists, and build_snow_glints needs dot_texture, which
 * build_stars creates.
 */
#include "world/sky_cycle.h"
#include "world/sky_cycle_parts.h"

#include <godot_cpp/classes/quad_mesh.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/variant/aabb.hpp>

namespace godot {

namespace {

// Box extents are half sizes: 13 by 0.4 by 13 is a sheet 26 units wide and 0.8 high, from which
// the drops start.
const SkyEmitter DRIZZLE = { "Drizzle", 320, 2.0, Vector3(0, -1, 0), 3.0f, Vector3(0, -8, 0), 6.0f, 8.0f, 0.0f, 0.0f, Vector3(13, 0.4f, 13) };
const SkyEmitter DOWNPOUR = { "Downpour", 900, 2.0, Vector3(0, -1, 0), 3.0f, Vector3(0, -14, 0), 11.0f, 14.0f, 0.0f, 0.0f, Vector3(15, 0.4f, 15) };
const SkyEmitter SNOWFLAKES = { "Snowflakes", 480, 12.0, Vector3(0, -1, 0), 25.0f, Vector3(0, -0.55f, 0), 0.4f, 1.1f, 0.6f, 1.5f, Vector3(14, 7, 14) };
const SkyEmitter SNOW_GLINTS = { "SnowGlints", 44, 2.6, Vector3(0, 0.02f, 0), 180.0f, Vector3(0, 0, 0), 0.0f, 0.05f, 0.4f, 1.3f, Vector3(13, 0.12f, 13) };

} // namespace

// Fills r_slot only when the shader loads. On the fallback the slot keeps what it held, so code
// that sets shader parameters through it must check it first.
Ref<Material> SkyCycle::make_precip_material(bool p_fixed_y, const String &p_label, Ref<ShaderMaterial> &r_slot) {
	ResourceLoader *loader = ResourceLoader::get_singleton();
	Ref<Shader> shader = loader ? Ref<Shader>(loader->load("res://assets/precip.gdshader")) : Ref<Shader>();
	if (shader.is_valid()) {
		Ref<ShaderMaterial> material;
		material.instantiate();
		r_slot = material;
		material->set_shader(shader);
		material->set_shader_parameter("fixed_y", p_fixed_y);
		material->set_shader_parameter("tint", Color(1, 1, 1, 1));
		return material;
	}
	WARN_PRINT(String::utf8("SkyCycle: res://assets/precip.gdshader 加载失败（") + p_label + String::utf8("），降水退回 StandardMaterial3D —— 雨雪会穿屋顶落进屋里。"));
	Ref<StandardMaterial3D> fallback;
	fallback.instantiate();
	fallback->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	fallback->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	// Particle colours arrive as vertex colours; without this flag the tints set on the emitters
	// would have no effect.
	fallback->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
	fallback->set_billboard_mode(p_fixed_y ? BaseMaterial3D::BILLBOARD_FIXED_Y : BaseMaterial3D::BILLBOARD_ENABLED);
	fallback->set_flag(BaseMaterial3D::FLAG_BILLBOARD_KEEP_SCALE, true);
	return fallback;
}

void SkyCycle::build_rain() {
	// Both rain emitters draw this one mesh, so a change to its material changes drizzle and
	// downpour together. Their differing tints come from set_color on each emitter.
	const Ref<QuadMesh> streak = make_sky_quad(Vector2(0.03f, 0.3f), make_precip_material(true, String::utf8("雨丝"), rain_material));
	rain_root = memnew(Node3D);
	rain_root->set_name("RainRoot");
	add_child(rain_root);
	// Culling goes by this box and not by the single drops. It is relative to the emitter and
	// reaches from 40 below it to 16 above.
	const AABB rain_box(Vector3(-24, -40, -24), Vector3(48, 56, 48));
	drizzle = make_sky_emitter(DRIZZLE, streak);
	drizzle->set_color(Color(0.65f, 0.72f, 0.85f, 0.32f));
	drizzle->set_visibility_aabb(rain_box);
	drizzle->set_emitting(false);
	rain_root->add_child(drizzle);
	downpour = make_sky_emitter(DOWNPOUR, streak);
	downpour->set_color(Color(0.6f, 0.68f, 0.82f, 0.5f));
	downpour->set_visibility_aabb(rain_box);
	downpour->set_emitting(false);
	rain_root->add_child(downpour);
}

void SkyCycle::build_snow() {
	const Ref<QuadMesh> flake = make_sky_quad(Vector2(0.085f, 0.085f), make_precip_material(false, String::utf8("雪花"), snow_material));
	// If rain_root is set, the flakes become its child and move with it; otherwise they hang
	// directly on this node.
	snowflakes = make_sky_emitter(SNOWFLAKES, flake);
	snowflakes->set_color(Color(0.95f, 0.97f, 1.0f, 0.92f));
	snowflakes->set_visibility_aabb(AABB(Vector3(-24, -40, -24), Vector3(48, 64, 48)));
	snowflakes->set_emitting(false);
	(rain_root ? static_cast<Node *>(rain_root) : static_cast<Node *>(this))->add_child(snowflakes);
}

void SkyCycle::build_snow_glints() {
	snow_glint_material = make_unshaded_material(Color(0.88f, 0.94f, 1.0f, 0.0f));
	snow_glint_material->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
	make_dot_billboard(snow_glint_material, dot_texture);
	// Emitting while hidden, so the glints are already spread when the night first shows them.
	snow_glints = make_sky_emitter(SNOW_GLINTS, make_sky_quad(Vector2(0.1f, 0.1f), snow_glint_material));
	// With the box reaching 0.12 up and down, the glints start between 0.04 below and 0.2 above
	// this node's origin.
	snow_glints->set_position(Vector3(0, 0.08f, 0));
	snow_glints->set_visible(false);
	add_child(snow_glints);
}

} // namespace godot
