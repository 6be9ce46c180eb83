/*
 * Strings a rope between two posts, hangs garments from a table of boxes on it, and lets the
 * weather move and colour them. READY builds the nodes and turns processing on. From then on
 * update() eases two stored levels, wetness and snow, toward what the sky reports, and derives
 * sway, cloth colour, drips and rope snow from them. interact() flips clothes_hung, which update()
 * reads to decide on the drips. The curve in rope_height() places rope, snow clumps and garments
 * alike, so they stay aligned.
 */
#include "props/clothesline.h"

#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

constexpr float WET_RATE = 0.35f;
constexpr float SNOW_RATE = 0.22f;
// This and the snow threshold below test the eased levels, not the weather itself, so drips start
// some time after the rain does and can go on after it stops.
constexpr float DRIP_LEVEL = 0.35f;
constexpr float SNOW_CLUMP_LEVEL = 0.42f;
// A soaked garment keeps this share of its dry brightness.
constexpr float SOAKED_SHADE = 0.58f;

struct Cloth {
	Vector3 size;
	Vector3 position;
};

// x is the place along the rope. Pieces are placed relative to the garment's node, whose origin is
// at the rope, so cloth has negative y. Only the first piece_count entries are built.
struct Garment {
	float x;
	Color dry;
	int piece_count;
	Cloth pieces[3];
};

const Garment GARMENTS[Clothesline::GARMENT_COUNT] = {
	{ -0.95f, Color(0.92f, 0.90f, 0.84f), 3, { { Vector3(0.38f, 0.42f, 0.03f), Vector3(0, -0.235f, 0) }, { Vector3(0.11f, 0.26f, 0.03f), Vector3(-0.235f, -0.16f, 0) }, { Vector3(0.11f, 0.26f, 0.03f), Vector3(0.235f, -0.16f, 0) } } },
	{ -0.3f, Color(0.55f, 0.72f, 0.82f), 1, { { Vector3(0.44f, 0.56f, 0.026f), Vector3(0, -0.30f, 0) } } },
	{ 0.35f, Color(0.88f, 0.72f, 0.35f), 1, { { Vector3(0.30f, 0.40f, 0.024f), Vector3(0, -0.22f, 0) } } },
	{ 0.95f, Color(0.70f, 0.22f, 0.18f), 2, { { Vector3(0.10f, 0.54f, 0.024f), Vector3(0, -0.29f, 0) }, { Vector3(0.22f, 0.09f, 0.022f), Vector3(0.07f, -0.53f, 0) } } },
};

// Point 0 is at x = -1.5 and point 10 at x = 1.5, 0.3 apart. Ten segments have eleven ends, hence
// one more snow clump than segments; the 10 here must change together with those constants.
Vector3 rope_point(int p_index) {
	const float x = 3.0f * static_cast<float>(p_index) / 10.0f - 1.5f;
	return Vector3(x, Clothesline::rope_height(x), 0);
}

Ref<MultiMesh> make_multimesh(const Ref<Mesh> &p_mesh, int p_count) {
	Ref<MultiMesh> multimesh;
	multimesh.instantiate();
	// The transform format can be changed only while the instance count is 0, so it comes before
	// the count.
	multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	multimesh->set_mesh(p_mesh);
	multimesh->set_instance_count(p_count);
	return multimesh;
}

} // namespace

void Clothesline::_bind_methods() {
	bind_interactable_operations<Clothesline>();
	ClassDB::bind_method(D_METHOD("get_clothes_hung"), &Clothesline::get_clothes_hung);
	ClassDB::bind_method(D_METHOD("get_wet_level"), &Clothesline::get_wet_level);
	ClassDB::bind_method(D_METHOD("get_snow_level"), &Clothesline::get_snow_level);
	ClassDB::bind_method(D_METHOD("get_drips_emitting"), &Clothesline::get_drips_emitting);
}

void Clothesline::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			update(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

String Clothesline::get_prompt() const {
	return String::utf8(clothes_hung ? "按 E 把衣服收进木盆" : "按 E 把衣服晾回绳上");
}

Vector3 Clothesline::get_interact_pos() const {
	return get_global_position() + Vector3(0, 1.2f, 0);
}

void Clothesline::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// The flag flips first, so that the visibility and the hint below both describe the new state.
	clothes_hung = !clothes_hung;
	for (Node3D *garment : garments) {
		if (garment) {
			garment->set_visible(clothes_hung);
		}
	}
	flash_hint(this, String::utf8(clothes_hung ? "衣服晾回绳上 · 风一吹轻轻晃" : "把衣服收进木盆 · 等天晴再晾"), 3.0f, Lookup::FROM_ROOT);
}

bool Clothesline::get_clothes_hung() const {
	return clothes_hung;
}

float Clothesline::get_wet_level() const {
	return wet_level;
}

float Clothesline::get_snow_level() const {
	return snow_level;
}

bool Clothesline::get_drips_emitting() const {
	return drips && drips->is_emitting();
}

// A parabola with u = -1 and 1 at the posts. At x = 0.95, u is 0.633 and the height 1.5 - 0.16 *
// (1 - 0.401) = 1.404. Outside the posts the curve would go on rising.
float Clothesline::rope_height(float p_x) {
	const float u = p_x / 1.5f;
	return 1.5f - 0.16f * (1.0f - u * u);
}

// In radians: 0.085 without snow, 0.0425 at a snow level of 1.
float Clothesline::sway_amplitude(float p_snow_level) {
	return 0.085f * (1.0f - 0.5f * p_snow_level);
}

void Clothesline::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	const Color post(0.48f, 0.33f, 0.19f);
	const Color cap(0.40f, 0.27f, 0.16f);
	add_toon_box(this, shader, Vector3(0.09f, 1.62f, 0.09f), Vector3(-1.5f, 0.81f, 0), post);
	add_toon_box(this, shader, Vector3(0.09f, 1.62f, 0.09f), Vector3(1.5f, 0.81f, 0), post);
	add_toon_box(this, shader, Vector3(0.16f, 0.05f, 0.16f), Vector3(-1.5f, 1.6f, 0), cap);
	add_toon_box(this, shader, Vector3(0.16f, 0.05f, 0.16f), Vector3(1.5f, 1.6f, 0), cap);

	rope_material = make_toon_material(shader, Color(0.62f, 0.54f, 0.38f, 1), 0.2f);
	snow_material = make_toon_material(shader, Color(0.9f, 0.95f, 1.0f, 1), 0.15f);
	const Ref<CylinderMesh> rope = make_cylinder_mesh(0.01f, 0.01f, 1.0f, 5, 1);
	rope->set_material(rope_material);
	const Ref<BoxMesh> clump = make_box_mesh(Vector3(0.032f, 0.012f, 0.032f));
	clump->set_material(snow_material);
	rope_multimesh = make_multimesh(rope, ROPE_SEGMENTS);
	rope_snow_multimesh = make_multimesh(clump, SNOW_CLUMPS);
	for (int k = 0; k < SNOW_CLUMPS; k++) {
		// The clump is 0.012 high and the rope's radius 0.01, so a lift of 0.014 sinks the
		// underside 2 mm into the rope and leaves no gap.
		rope_snow_multimesh->set_instance_transform(k, Transform3D(Basis(), rope_point(k) + Vector3(0, 0.014f, 0)));
	}
	for (int k = 0; k < ROPE_SEGMENTS; k++) {
		const Vector3 from = rope_point(k);
		const Vector3 to = rope_point(k + 1);
		const Vector3 d = to - from;
		// The turn about z takes the cylinder's y axis onto d. The scale stands on the right and
		// so acts first, along the cylinder's own axis; as the mesh is one unit long, the y scale
		// is the segment's length. The first segment has d = (0.3, -0.0576) and length 0.3055.
		const Basis laid = Basis(Vector3(0, 0, 1), std::atan2(-d.x, d.y)) * Basis::from_scale(Vector3(1, d.length(), 1));
		rope_multimesh->set_instance_transform(k, Transform3D(laid, (from + to) / 2.0f));
	}
	MultiMeshInstance3D *rope_instance = memnew(MultiMeshInstance3D);
	rope_instance->set_name("Rope");
	rope_instance->set_multimesh(rope_multimesh);
	rope_instance->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	add_child(rope_instance);
	MultiMeshInstance3D *snow_instance = memnew(MultiMeshInstance3D);
	snow_instance->set_name("RopeSnow");
	snow_instance->set_multimesh(rope_snow_multimesh);
	snow_instance->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	add_child(snow_instance);
	rope_snow_multimesh->set_visible_instance_count(0);

	const Color peg(0.6f, 0.44f, 0.26f);
	for (int i = 0; i < GARMENT_COUNT; i++) {
		const Garment &spec = GARMENTS[i];
		garment_phases[i] = 1.37f * static_cast<float>(i);
		garment_colors[i] = spec.dry;
		garment_materials[i] = make_toon_material(shader, spec.dry, 0.25f);
		Node3D *garment = memnew(Node3D);
		garment->set_name(String("Garment") + String::num_int64(i));
		// With the origin at the rope, rotating the node swings the garment from where it hangs.
		garment->set_position(Vector3(spec.x, rope_height(spec.x) - 0.006f, 0));
		add_child(garment);
		garments[i] = garment;
		for (int p = 0; p < spec.piece_count; p++) {
			MeshInstance3D *cloth = add_material_mesh(garment, make_box_mesh(spec.pieces[p].size), garment_materials[i], spec.pieces[p].position);
			cloth->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		}
		add_toon_box(garment, shader, Vector3(0.028f, 0.075f, 0.03f), Vector3(-0.1f, -0.01f, 0.012f), peg);
		add_toon_box(garment, shader, Vector3(0.028f, 0.075f, 0.03f), Vector3(0.1f, -0.01f, 0.012f), peg);
	}

	const Ref<SphereMesh> droplet = make_sphere_mesh(0.011f, 0.022f, 5, 3);
	droplet->set_material(make_fade_material(Color(0.72f, 0.86f, 0.95f, 0.7f)));
	drips = add_particles(this, "Drips", droplet, 26, 1.4, Vector3(), false);
	drips->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	// Extents are half sizes. Around the height of 0.85 set in update(), the box covers 0.67 to
	// 1.03, which takes in the garments' lower hems at about 0.76 to 0.95.
	drips->set_emission_box_extents(Vector3(1.35f, 0.18f, 0.1f));
	drips->set_direction(Vector3(0, -1, 0));
	drips->set_spread(8.0f);
	drips->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.05f);
	drips->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.2f);
	drips->set_gravity(Vector3(0, -2.8f, 0));
	drips->set_param_min(CPUParticles3D::PARAM_SCALE, 0.8f);
	drips->set_param_max(CPUParticles3D::PARAM_SCALE, 1.3f);
	drips->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
}

void Clothesline::update(float p_delta) {
	time += p_delta;
	if (!is_inside_tree() || !get_tree()->get_root()) {
		return;
	}
	// Without a sky both targets are 0, so the laundry dries and the snow goes.
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	const float rain = cycle ? std::clamp(cycle->rain_amount, 0.0f, 1.0f) : 0.0f;
	const float snow = cycle ? std::clamp(cycle->snow_amount, 0.0f, 1.0f) : 0.0f;
	// The laundry soaks and dries whether it hangs or lies in the tub.
	wet_level = ease_toward(wet_level, rain, WET_RATE, p_delta);
	snow_level = ease_toward(snow_level, snow, SNOW_RATE, p_delta);

	const float a = sway_amplitude(snow_level);
	for (int i = 0; i < GARMENT_COUNT; i++) {
		Node3D *garment = garments[i];
		// The pose is computed from time, not accumulated, so a garment skipped while hidden needs
		// no catching up when it is hung out again.
		if (!garment || !garment->is_visible()) {
			continue;
		}
		const float phi = garment_phases[i];
		const float t = time;
		// The rope runs along x, so the rotation about x is the main swing, at most 1.3 * a, or
		// 0.11 rad without snow. The phases keep the garments out of step.
		garment->set_rotation(Vector3(a * (std::sin(1.15f * t + phi) + 0.3f * std::sin(2.7f * t + 1.7f * phi)), 0.35f * a * std::sin(0.53f * t + 0.6f * phi), 0.55f * a * std::sin(0.87f * t + 1.3f * phi)));
	}

	// Compared with the level last shown, not with the last frame's, so small steps add up until
	// they pass 0.008 and the materials are left alone in between.
	if (std::fabs(wet_level - applied_wet_level) > 0.008f) {
		applied_wet_level = wet_level;
		for (int i = 0; i < GARMENT_COUNT; i++) {
			if (garment_materials[i].is_null()) {
				continue;
			}
			const Color dry = garment_colors[i];
			const Color soaked(dry.r * SOAKED_SHADE, dry.g * SOAKED_SHADE, dry.b * SOAKED_SHADE, dry.a);
			// At wet_level 0.5 the factor is 1 - 0.42 * 0.5 = 0.79, so a red of 0.92 shows as
			// 0.727.
			const Color shown(dry.r + (soaked.r - dry.r) * wet_level, dry.g + (soaked.g - dry.g) * wet_level, dry.b + (soaked.b - dry.b) * wet_level, dry.a);
			garment_materials[i]->set_shader_parameter("albedo", shown);
		}
	}

	if (drips) {
		// Taking the clothes in stops the drips however wet they are; hung out again still wet,
		// they drip at once.
		const bool dripping = clothes_hung && wet_level > DRIP_LEVEL;
		if (drips->is_emitting() != dripping) {
			drips->set_emitting(dripping);
		}
		drips->set_global_position(get_global_position() + Vector3(0, 0.85f, 0));
	}
	if (rope_snow_multimesh.is_valid()) {
		rope_snow_multimesh->set_visible_instance_count(snow_level > SNOW_CLUMP_LEVEL ? SNOW_CLUMPS : 0);
	}
}

} // namespace godot
