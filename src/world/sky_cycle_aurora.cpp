/*
 * Builds the rainbow and the aurora as hidden node trees under the sky, so that the frame updates
 * only have to fade them. Each builder stores its root and the material of every band or curtain
 * in members. From then on update_rainbow rewrites band alphas and places the arc, while
 * update_aurora writes the curtains' strength, and both switch their root's visibility.
 */
#include "world/sky_cycle.h"
#include "world/sky_cycle_parts.h"

#include <godot_cpp/classes/quad_mesh.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>

namespace godot {

namespace {

const Color AURORA_COLOR_A[3] = { Color(0.25f, 1.0f, 0.55f, 1.0f), Color(0.35f, 0.95f, 0.8f, 1.0f), Color(0.5f, 0.9f, 0.7f, 1.0f) };
const Color AURORA_COLOR_B[3] = { Color(0.3f, 0.7f, 1.0f, 1.0f), Color(0.55f, 0.45f, 0.95f, 1.0f), Color(0.85f, 0.45f, 0.75f, 1.0f) };

// Innermost first: red inside, violet outside.
const Color RAINBOW_BANDS[7] = {
	Color(1.0f, 0.28f, 0.22f, 0.0f),
	Color(1.0f, 0.56f, 0.18f, 0.0f),
	Color(1.0f, 0.9f, 0.36f, 0.0f),
	Color(0.38f, 0.86f, 0.42f, 0.0f),
	Color(0.32f, 0.76f, 0.96f, 0.0f),
	Color(0.36f, 0.48f, 0.92f, 0.0f),
	Color(0.62f, 0.42f, 0.88f, 0.0f),
};

} // namespace

void SkyCycle::build_rainbow() {
	rainbow_root = memnew(Node3D);
	rainbow_root->set_name("Rainbow");
	add_child(rainbow_root);
	rainbow_root->set_visible(false);
	for (int j = 0; j < 7; j++) {
		// Each band's outer edge is the next band's inner edge, so the bands touch without gaps.
		Ref<TorusMesh> torus;
		torus.instantiate();
		// Band 0 spans radius 82.0 to 83.9 and band 6 spans 93.4 to 95.3. Both radii need the same
		// 1.9 step, or the bands would overlap or part.
		torus->set_inner_radius(82.0f + 1.9f * float(j));
		torus->set_outer_radius(83.9f + 1.9f * float(j));
		torus->set_rings(72);
		torus->set_ring_segments(3);
		// The palette's alpha of 0 keeps a new band invisible; update_rainbow keeps the red, green
		// and blue set here and replaces only the alpha.
		Ref<StandardMaterial3D> material = make_unshaded_material(RAINBOW_BANDS[j]);
		material->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
		torus->set_material(material);
		rainbow_materials[j] = material;
		MeshInstance3D *band = memnew(MeshInstance3D);
		band->set_mesh(torus);
		// The ring stands upright.
		band->set_rotation(Vector3(float(Math_PI) / 2.0f, 0, 0));
		rainbow_root->add_child(band);
	}
}

void SkyCycle::build_aurora() {
	ResourceLoader *loader = ResourceLoader::get_singleton();
	Ref<Shader> shader = loader ? Ref<Shader>(loader->load("res://assets/aurora.gdshader")) : Ref<Shader>();
	// Without the shader aurora_root is not created, and _process_frame tests that pointer before
	// it calls update_aurora, which uses it unchecked.
	if (shader.is_null()) {
		return;
	}
	aurora_root = memnew(Node3D);
	aurora_root->set_name("Aurora");
	add_child(aurora_root);
	aurora_root->set_visible(false);
	// Three curtains one behind the other, each smaller, higher and farther along +Z.
	for (int i = 0; i < 3; i++) {
		const float k = float(i);
		Ref<ShaderMaterial> material;
		material.instantiate();
		material->set_shader(shader);
		material->set_shader_parameter("color_a", AURORA_COLOR_A[i]);
		material->set_shader_parameter("color_b", AURORA_COLOR_B[i]);
		material->set_shader_parameter("strength", 0.0f);
		// Phases of 0, 1.7 and 3.4 give each curtain its own value.
		material->set_shader_parameter("phase", 1.7f * k);
		aurora_materials[i] = material;
		const Ref<QuadMesh> quad = make_sky_quad(Vector2(150.0f - 16.0f * k, 46.0f - 5.0f * k), material);
		MeshInstance3D *ribbon = memnew(MeshInstance3D);
		ribbon->set_name(String("AuroraRibbon") + String::num_int64(i));
		ribbon->set_mesh(quad);
		ribbon->set_position(Vector3(-6.0f, 58.0f + 7.0f * k, 128.0f + 5.0f * k));
		// Half a turn about Y points the ribbon's +Z side back toward the origin.
		ribbon->set_rotation(Vector3(0, float(Math_PI), 0));
		aurora_root->add_child(ribbon);
	}
}

} // namespace godot
