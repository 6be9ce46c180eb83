/*
 * Lays out an underwater field once when the node is ready, then switches its visibility by the
 * player's distance on each frame. The build draws positions from one seeded generator, rejects
 * those whose water depth does not suit, and collects the accepted transforms before any multimesh
 * is made. Kelp comes first, then the bubble vents at fixed places, then the shells. Depths and
 * ground heights come from the terrain, so without one the kelp layer is empty and the rest is
 * left out.
 */
#include "world/kelp_field.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/random.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/shader.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>

#include <cmath>
#include <vector>

namespace godot {

namespace {

constexpr float KELP_FIELD_TAU_F = static_cast<float>(Math_TAU);

// A disc on the ground plane, in world x and z, within which cluster centres are drawn.
struct Region {
	float x;
	float z;
	float radius;
};

// The deep western lobe gets the larger share of the clusters.
constexpr float NORTH_LOBE_SHARE = 0.55f;
constexpr Region NORTH_LOBE = { -14.0f, 66.0f, 19.0f };
constexpr Region HOME_LOBE = { -6.0f, 26.0f, 12.0f };

// Stricter than the limit for a single blade, because blades stand up to 0.36 from the centre on
// each axis and may reach slightly shallower ground.
constexpr float CLUSTER_MIN_DEPTH = 1.6f;
constexpr float BLADE_MIN_DEPTH = 1.4f;
constexpr float BLADE_MAX_DEPTH = 5.2f;
constexpr float SHELL_MIN_DEPTH = 1.5f;

constexpr float VENT_POSITIONS[KelpField::VENT_COUNT][2] = { { -8.0f, 22.0f }, { -16.0f, 62.0f }, { 14.0f, 54.0f } };

// The scale acts along the mesh's own axes before the turn, so width and height keep their meaning
// whichever way the instance faces.
Transform3D turned_and_scaled(float p_turn, const Vector3 &p_scale, const Vector3 &p_origin) {
	return Transform3D(Basis(Vector3(0.0f, 1.0f, 0.0f), p_turn).scaled_local(p_scale), p_origin);
}

// Resizing a multimesh clears it, so it is sized once from the finished list and then filled.
Ref<MultiMesh> make_filled_multimesh(const Ref<Mesh> &p_mesh, const std::vector<Transform3D> &p_transforms) {
	Ref<MultiMesh> multimesh;
	multimesh.instantiate();
	multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	multimesh->set_mesh(p_mesh);
	multimesh->set_instance_count(static_cast<int32_t>(p_transforms.size()));
	for (size_t i = 0; i < p_transforms.size(); i++) {
		multimesh->set_instance_transform(static_cast<int32_t>(i), p_transforms[i]);
	}
	return multimesh;
}

// The returned node has no parent yet; the caller must add it to the tree.
MultiMeshInstance3D *kelp_field_make_layer(const char *p_name, const Ref<MultiMesh> &p_multimesh) {
	MultiMeshInstance3D *layer = memnew(MultiMeshInstance3D);
	layer->set_name(p_name);
	layer->set_multimesh(p_multimesh);
	layer->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	return layer;
}

} // namespace

void KelpField::_bind_methods() {}

void KelpField::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// The terrain has to be found before build_field runs, since the layout reads it just
			// once.
			terrain = find_terrain(this, Lookup::SIBLING, true);
			player.set(find_sibling<Node3D>(this, "Player"));
			build_field();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			update_visibility();
		} break;
		default:
			break;
	}
}

Ref<ArrayMesh> KelpField::make_blade_mesh() {
	constexpr int ROWS = 8;
	PackedVector3Array vertices;
	PackedVector3Array normals;
	PackedVector2Array uvs;
	PackedInt32Array indices;
	vertices.resize(2 * ROWS);
	normals.resize(2 * ROWS);
	uvs.resize(2 * ROWS);
	for (int i = 0; i < ROWS; i++) {
		// Runs from 0 in the first row to exactly 1 in the last, so the ribbon is one unit high
		// and an instance's vertical scale is its height.
		const float t = static_cast<float>(i) / static_cast<float>(ROWS - 1);
		// Narrows to 0.14 at the tip and leans forward a little.
		const float w = 0.5f * (1.0f - 0.72f * t);
		const float z = 0.1f * std::sin(2.3f * t);
		vertices.set(2 * i, Vector3(-w, t, z));
		vertices.set(2 * i + 1, Vector3(w, t, z));
		normals.set(2 * i, Vector3(0.0f, 0.0f, 1.0f));
		normals.set(2 * i + 1, Vector3(0.0f, 0.0f, 1.0f));
		uvs.set(2 * i, Vector2(0.0f, t));
		uvs.set(2 * i + 1, Vector2(1.0f, t));
	}
	// Each pair of neighbouring rows gives two triangles with the same winding. For the first pair
	// they are (0, 1, 2) and (1, 3, 2), sharing the edge from 1 to 2.
	for (int i = 0; i < ROWS - 1; i++) {
		indices.push_back(2 * i);
		indices.push_back(2 * i + 1);
		indices.push_back(2 * i + 2);
		indices.push_back(2 * i + 1);
		indices.push_back(2 * i + 3);
		indices.push_back(2 * i + 2);
	}
	Array arrays;
	arrays.resize(Mesh::ARRAY_MAX);
	arrays[Mesh::ARRAY_VERTEX] = vertices;
	arrays[Mesh::ARRAY_NORMAL] = normals;
	arrays[Mesh::ARRAY_TEX_UV] = uvs;
	arrays[Mesh::ARRAY_INDEX] = indices;
	Ref<ArrayMesh> mesh;
	mesh.instantiate();
	mesh->add_surface_from_arrays(Mesh::PRIMITIVE_TRIANGLES, arrays);
	return mesh;
}

void KelpField::build_field() {
	Ref<ArrayMesh> blade = make_blade_mesh();
	Ref<ShaderMaterial> kelp_material;
	kelp_material.instantiate();
	if (ResourceLoader *loader = ResourceLoader::get_singleton()) {
		// A missing file is reported by the loader; the kelp is still placed, without its look.
		Ref<Shader> shader(Object::cast_to<Shader>(loader->load("res://assets/kelp.gdshader").ptr()));
		if (shader.is_valid()) {
			kelp_material->set_shader(shader);
		}
	}
	blade->surface_set_material(0, kelp_material);

	// The order and number of draws are part of the layout: one draw more or less shifts
	// everything placed after it.
	std::mt19937 rng(LAYOUT_SEED);
	const float water = terrain ? terrain->water_level : 0.0f;
	std::vector<Transform3D> blades;
	blades.reserve(MAX_BLADES);
	int attempts = 0;
	// The second limit ends the search when too little of the lake is deep enough to reach the
	// full number of blades.
	while (static_cast<int>(blades.size()) < MAX_BLADES && attempts < MAX_CLUSTER_ATTEMPTS) {
		const Region &region = rand_unit(rng) < NORTH_LOBE_SHARE ? NORTH_LOBE : HOME_LOBE;
		const float a = KELP_FIELD_TAU_F * rand_unit(rng);
		// The square root spreads the centres evenly over the disc's area. A draw of 0.25 gives
		// half the radius, and the inner half-radius disc holds a quarter of the area; without the
		// root the centres would crowd in the middle.
		const float reach = region.radius * std::sqrt(rand_unit(rng));
		const float cx = region.x + reach * std::cos(a);
		const float cz = region.z + reach * std::sin(a);
		if (!terrain) {
			break;
		}
		attempts++;
		if (water - terrain->height_at(cx, cz) < CLUSTER_MIN_DEPTH) {
			continue;
		}
		// A draw below 0.5 gives 3 blades, a higher one below 1 gives 4. Blades on unsuitable
		// ground are dropped, so a cluster may end up smaller.
		const int count = 3 + static_cast<int>(2.0f * rand_unit(rng));
		for (int k = 0; k < count && static_cast<int>(blades.size()) < MAX_BLADES; k++) {
			const float x = cx + (rand_unit(rng) - 0.5f) * 0.72f;
			const float z = cz + (rand_unit(rng) - 0.5f) * 0.72f;
			const float ground = terrain->height_at(x, z);
			const float depth = water - ground;
			// Tested before size and turn are drawn, so a rejected blade takes two random values
			// from the sequence and a kept one five.
			if (depth < BLADE_MIN_DEPTH || depth > BLADE_MAX_DEPTH) {
				continue;
			}
			const float height = 0.9f + 1.5f * rand_unit(rng);
			const float width = 0.28f + 0.24f * rand_unit(rng);
			// A skipped blade still advances k, so the turns of a cluster stay spread.
			const float turn = KELP_FIELD_TAU_F * rand_unit(rng) + 1.7f * static_cast<float>(k);
			blades.push_back(turned_and_scaled(turn, Vector3(width, height, width), Vector3(x, ground + 0.02f, z)));
		}
	}
	// Added even when no blade was placed, so kelp_node is set after every build.
	kelp_node = kelp_field_make_layer("Kelp", make_filled_multimesh(blade, blades));
	add_child(kelp_node);

	if (!terrain) {
		return;
	}

	Ref<StandardMaterial3D> bubble_material;
	bubble_material.instantiate();
	bubble_material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	bubble_material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	bubble_material->set_albedo(Color(0.85f, 0.95f, 1.0f, 0.5f));
	bubble_material->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	Ref<SphereMesh> bubble;
	bubble.instantiate();
	bubble->set_radius(0.018f);
	bubble->set_height(0.036f);
	bubble->set_radial_segments(6);
	bubble->set_rings(3);
	bubble->set_material(bubble_material);
	// The vents share one mesh and material, so a change to either shows in all of them.
	for (int v = 0; v < VENT_COUNT; v++) {
		const float x = VENT_POSITIONS[v][0];
		const float z = VENT_POSITIONS[v][1];
		CPUParticles3D *vent = memnew(CPUParticles3D);
		vent->set_name(String("Vent") + String::num_int64(v));
		vent->set_position(Vector3(x, terrain->height_at(x, z) + 0.15f, z));
		vent->set_amount(18);
		vent->set_lifetime(2.6);
		vent->set_mesh(bubble);
		// Bubbles already released stay in world space instead of moving along with the emitter.
		vent->set_use_local_coordinates(false);
		vent->set_direction(Vector3(0.0f, 1.0f, 0.0f));
		vent->set_spread(10.0f);
		// Gravity points upwards, so the bubbles speed up as they rise. One leaving straight up
		// climbs about 1.3 units in its 2.6 seconds at the lowest starting speed and about 1.9 at
		// the highest.
		vent->set_gravity(Vector3(0.0f, 0.28f, 0.0f));
		vent->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.15f);
		vent->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.38f);
		vent->set_param_min(CPUParticles3D::PARAM_SCALE, 0.5f);
		vent->set_param_max(CPUParticles3D::PARAM_SCALE, 1.3f);
		vent->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
		vent->set_emission_sphere_radius(0.14f);
		vent->set_emitting(true);
		add_child(vent);
	}

	Ref<StandardMaterial3D> shell_material;
	shell_material.instantiate();
	shell_material->set_albedo(Color(0.92f, 0.86f, 0.74f, 1.0f));
	shell_material->set_roughness(0.8f);
	Ref<SphereMesh> shell;
	shell.instantiate();
	shell->set_radius(0.07f);
	shell->set_height(0.05f);
	shell->set_radial_segments(8);
	shell->set_rings(4);
	shell->set_material(shell_material);
	// The shells continue the kelp's sequence, so their layout depends on the kelp's.
	std::vector<Transform3D> shells;
	shells.reserve(MAX_SHELLS);
	for (int attempt = 0; attempt < MAX_SHELL_ATTEMPTS && static_cast<int>(shells.size()) < MAX_SHELLS; attempt++) {
		// The shells use a rectangle around the home lobe, x from -19 to 7 and z from 9 to 43,
		// instead of the two discs.
		const float x = -6.0f + 26.0f * (rand_unit(rng) - 0.5f);
		const float z = 26.0f + 34.0f * (rand_unit(rng) - 0.5f);
		const float ground = terrain->height_at(x, z);
		if (water - ground < SHELL_MIN_DEPTH) {
			continue;
		}
		const float turn = KELP_FIELD_TAU_F * rand_unit(rng);
		const float s = 0.7f + 0.8f * rand_unit(rng);
		shells.push_back(turned_and_scaled(turn, Vector3(s, 0.55f * s, s), Vector3(x, ground + 0.03f, z)));
	}
	add_child(kelp_field_make_layer("Shells", make_filled_multimesh(shell, shells)));
}

void KelpField::update_visibility() {
	// Outside the tree the player has no global position; the field keeps its state until it is back.
	const Node3D *current_player = player.get();
	if (!current_player || !current_player->is_inside_tree()) {
		return;
	}
	// The distance includes height, so a player high above the lake hides the field too. Hiding a
	// node does not stop its processing, which is why this check can show it again.
	const float distance = current_player->get_global_position().distance_to(Vector3(centre_x, centre_y, centre_z));
	set_visible(distance < VISIBLE_RADIUS);
}

} // namespace godot
