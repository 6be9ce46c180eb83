/*
 * Builds a climbing vine with flowers, dew drops and bees once when the node becomes ready, then
 * animates them every frame from the sky's time and weather. Two static functions turn the sky
 * into targets between 0 and 1, and the frame step eases the stored openness and dew level toward
 * them. Flower pose, drop size and the public counts all follow from those two eased values. The
 * bees also check the current rain and snow directly, so the flowers must be updated before them
 * in each step.
 */
#include "entities/morning_glory.h"

#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/classes/surface_tool.hpp>

#include <cmath>

namespace godot {

namespace {

const Color FLOWER_COLOURS[MorningGlory::FLOWER_COUNT] = {
	Color(0.40f, 0.52f, 0.88f),
	Color(0.62f, 0.42f, 0.86f),
	Color(0.84f, 0.48f, 0.72f),
	Color(0.92f, 0.88f, 0.96f),
	Color(0.44f, 0.66f, 0.90f),
	Color(0.72f, 0.50f, 0.88f),
};
const float FLOWER_X[MorningGlory::FLOWER_COUNT] = { -1.25f, -0.85f, -0.35f, 0.15f, 0.65f, 1.15f };
constexpr float PI_APPROX = 3.14159f;

// A half sine over (p_from, p_to), 0 outside it.
float window(float p_t, float p_from, float p_length) {
	// The last argument is a length, not an end time: from 0.22 with length 0.34 the curve is
	// above 0 until 0.56 and peaks at 1 halfway, at 0.39.
	return p_t > p_from && p_t < p_from + p_length ? std::sin((p_t - p_from) * PI_APPROX / p_length) : 0.0f;
}

// The weather's share of a target: 0 once a factor falls below 0.
float weathered(float p_base, float p_rain_factor, float p_snow_factor) {
	// Two negative factors would multiply to a positive number, for example -0.2 * -0.5 = 0.1, so
	// each sign is tested before the product is taken.
	if (p_rain_factor < 0.0f || p_snow_factor < 0.0f) {
		return 0.0f;
	}
	return std::fmin(std::fmax(p_base * p_rain_factor * p_snow_factor, 0.0f), 1.0f);
}

// The new node becomes a child of p_parent, which frees it; the returned pointer is only borrowed.
MultiMeshInstance3D *add_multimesh(Node *p_parent, const char *p_name, const Ref<MultiMesh> &p_multimesh) {
	MultiMeshInstance3D *node = memnew(MultiMeshInstance3D);
	node->set_name(p_name);
	node->set_multimesh(p_multimesh);
	p_parent->add_child(node);
	return node;
}

} // namespace

void MorningGlory::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_flower_count"), &MorningGlory::get_flower_count);
	ClassDB::bind_method(D_METHOD("get_open_flowers"), &MorningGlory::get_open_flowers);
	ClassDB::bind_method(D_METHOD("get_dew_visible"), &MorningGlory::get_dew_visible);
	ClassDB::bind_method(D_METHOD("get_bees_visible"), &MorningGlory::get_bees_visible);
	ClassDB::bind_method(D_METHOD("get_flower_open"), &MorningGlory::get_flower_open);
	ClassDB::bind_method(D_METHOD("get_sway_amp"), &MorningGlory::get_sway_amp);
}

float MorningGlory::opening_target(const SkyCycle *p_sky) {
	if (!p_sky) {
		return 0.0f;
	}
	const float base = window(p_sky->time_of_day, 0.22f, 0.34f);
	// Full rain still leaves 0.15 of the opening, while full snow leaves none. The caps at 1 keep
	// a negative weather amount from widening the flowers.
	return weathered(base, std::fmin(1.0f, 1.0f - 0.85f * p_sky->rain_amount), std::fmin(1.0f, 1.0f - p_sky->snow_amount));
}

float MorningGlory::dew_target(const SkyCycle *p_sky) {
	if (!p_sky) {
		return 0.0f;
	}
	// Dew runs from 0.23 to 0.37 with its peak at 0.30, so it is gone well before the flowers peak
	// at 0.39. Unlike the opening, it drops to 0 in full rain.
	const float base = window(p_sky->time_of_day, 0.23f, 0.14f);
	return weathered(base, std::fmin(1.0f, 1.0f - p_sky->rain_amount), std::fmin(1.0f, 1.0f - p_sky->snow_amount));
}

void MorningGlory::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			// Returning here leaves the editor without generated children and without processing,
			// so step never runs on unbuilt nodes there.
			if (in_editor()) {
				return;
			}
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

// The dew mesh and its material come before the flowers because all the drops share that one mesh.
// Everything is placed in this node's space, which is turned by an eighth of a circle.
void MorningGlory::build() {
	const Ref<Shader> shader = load_toon_shader();
	set_rotation(Vector3(0, -0.7854f, 0));
	build_vine(shader);

	dew_material = make_fade_material(Color(0.8f, 0.92f, 1.0f, 0.85f));
	const Ref<SphereMesh> dew_mesh = make_sphere_mesh(0.01f, 0.02f, 5, 3);
	dew_mesh->set_material(dew_material);

	for (int i = 0; i < FLOWER_COUNT; i++) {
		build_flower(i, shader, dew_mesh);
	}
	for (int k = 0; k < BEE_COUNT; k++) {
		build_bee(k, shader);
	}
}

void MorningGlory::build_vine(const Ref<Shader> &p_shader) {
	const Ref<CylinderMesh> stem = make_cylinder_mesh(0.009f, 0.009f, 1.0f, 5, 1);
	stem->set_material(make_toon_material(p_shader, Color(0.24f, 0.44f, 0.20f), 0.2f));
	stems_multimesh.instantiate();
	// A MultiMesh accepts a new transform format only while it has no instances, so the format has
	// to be set before the instance count.
	stems_multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	stems_multimesh->set_mesh(stem);
	stems_multimesh->set_instance_count(STRANDS * STRAND_NODES);

	const Ref<SphereMesh> leaf = make_sphere_mesh(1.0f, 2.0f, 7, 4);
	leaf_material = make_toon_material(p_shader, Color(0.30f, 0.52f, 0.22f), 0.25f);
	leaf->set_material(leaf_material);
	leaves_multimesh.instantiate();
	leaves_multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	leaves_multimesh->set_mesh(leaf);
	leaves_multimesh->set_instance_count(STRANDS * STRAND_NODES * 2);

	const Basis leaf_shape = Basis::from_scale(Vector3(0.052f, 0.01f, 0.032f));
	for (int k = 0; k < STRANDS; k++) {
		const float fk = static_cast<float>(k);
		// Strands start at ground level at x = -1.2, -0.6, 0, 0.6 and 1.2. Keeping the last node
		// in previous makes each segment begin where the one below it ended, at heights 0.4, 0.8
		// and 1.2.
		Vector2 previous(0.6f * fk - 1.2f, 0.0f);
		for (int j = 0; j < STRAND_NODES; j++) {
			const float fj = static_cast<float>(j);
			const Vector2 node(0.6f * fk - 1.2f + 0.07f * std::sin(0.9f * fj + 1.7f * fk), 0.4f * (fj + 1.0f));
			const float length = previous.distance_to(node);
			// Turning +Y by theta about Z gives (-sin theta, cos theta), which is why the x
			// difference is negated.
			const float theta = std::atan2(-(node.x - previous.x), node.y - previous.y);
			const Basis segment = Basis::from_scale(Vector3(1, length, 1)) * Basis(Vector3(0, 0, 1), theta);
			// The factor 3 here and the 6 below are STRAND_NODES and twice STRAND_NODES written
			// out, so they must change with it. The last strand and node (k = 4, j = 2) give stem
			// 14 of 0 to 14 and leaves 28 and 29 of 0 to 29. The cylinder is centred on its
			// origin, hence the midpoint.
			stems_multimesh->set_instance_transform(3 * k + j, Transform3D(segment, Vector3((previous.x + node.x) / 2.0f, (previous.y + node.y) / 2.0f, 0.07f)));

			const float a0 = (7.0f * fk + 3.0f * fj) * 0.9f;
			const float a1 = (7.0f * fk + 3.0f * fj + 1.0f) * 0.9f;
			leaves_multimesh->set_instance_transform(6 * k + 2 * j, Transform3D(leaf_shape * Basis(Vector3(0, 1, 0), a0), Vector3(node.x - 0.05f, node.y - 0.06f, 0.09f)));
			leaves_multimesh->set_instance_transform(6 * k + 2 * j + 1, Transform3D(leaf_shape * Basis(Vector3(0, 1, 0), a1), Vector3(node.x + 0.05f, node.y - 0.02f, 0.09f)));
			previous = node;
		}
	}
	stems_node = add_multimesh(this, "Stems", stems_multimesh);
	leaves_node = add_multimesh(this, "Leaves", leaves_multimesh);
}

void MorningGlory::build_flower(int p_index, const Ref<Shader> &p_shader, const Ref<Mesh> &p_dew_mesh) {
	flower_phases[p_index] = 1.31f * static_cast<float>(p_index);
	flower_materials[p_index] = make_toon_material(p_shader, FLOWER_COLOURS[p_index], TOON_MESH_RIM);

	Node3D *flower = memnew(Node3D);
	flower->set_name(String("Flower") + String::num_int64(p_index));
	flower->set_position(Vector3(FLOWER_X[p_index], 1.06f + 0.03f * static_cast<float>(p_index % 3), 0.12f));
	// This scale lasts only until the first step, which sets the size from flower_open.
	flower->set_scale(Vector3(0.2f, 0.2f, 0.2f));
	add_child(flower);

	// The trumpet and a five-pointed star across its mouth, in one surface.
	Ref<SurfaceTool> tool;
	tool.instantiate();
	tool->begin(Mesh::PRIMITIVE_TRIANGLES);
	const Ref<CylinderMesh> trumpet = make_cylinder_mesh(0.05f, 0.012f, 0.075f, 9, 1);
	// The quarter turn about X lays the cylinder's Y axis along +Z. It then reaches from z =
	// -0.0025 to 0.0725, which puts the star at 0.07 just inside its front end.
	tool->append_from(trumpet, 0, Transform3D(Basis(Vector3(1, 0, 0), static_cast<float>(Math_PI) / 2.0f), Vector3(0, 0, 0.035f)));
	Ref<BoxMesh> point;
	point.instantiate();
	point->set_size(Vector3(0.055f, 0.022f, 0.008f));
	for (int m = 0; m < 5; m++) {
		// 1.2566 is a fifth of a full turn in radians, so the five boxes spread evenly, each
		// pointing outward from the centre.
		const float turn = static_cast<float>(m) * 1.2566f;
		tool->append_from(point, 0, Transform3D(Basis(Vector3(0, 0, 1), turn), Vector3(0.048f * std::cos(turn), 0.048f * std::sin(turn), 0.07f)));
	}
	tool->set_material(flower_materials[p_index]);
	MeshInstance3D *bloom = memnew(MeshInstance3D);
	bloom->set_mesh(tool->commit());
	flower->add_child(bloom);

	add_toon_mesh(flower, make_sphere_mesh(0.012f, 0.024f, 6, 3), p_shader, Color(0.98f, 0.92f, 0.52f), Vector3(0, 0, 0.058f), Vector3(), Vector3(1, 1, 1), 0.3f);

	MeshInstance3D *dew = memnew(MeshInstance3D);
	dew->set_mesh(p_dew_mesh);
	dew->set_position(Vector3(0.028f, 0.022f, 0.078f));
	dew->hide();
	flower->add_child(dew);

	flowers[p_index] = flower;
	dew_drops[p_index] = dew;
}

void MorningGlory::build_bee(int p_index, const Ref<Shader> &p_shader) {
	Node3D *bee = memnew(Node3D);
	bee->set_name(String("Bee") + String::num_int64(p_index));
	bee->hide();
	add_child(bee);
	Ref<BoxMesh> body;
	body.instantiate();
	body->set_size(Vector3(0.03f, 0.022f, 0.055f));
	add_toon_mesh(bee, body, p_shader, Color(0.92f, 0.76f, 0.22f), Vector3(), Vector3(), Vector3(1, 1, 1), 0.2f);
	Ref<BoxMesh> stripe;
	stripe.instantiate();
	// The stripe is 0.002 wider and taller than the body, so it stands 0.001 proud on each side
	// instead of flickering in the same plane.
	stripe->set_size(Vector3(0.032f, 0.024f, 0.01f));
	stripe->set_material(make_toon_material(p_shader, Color(0.16f, 0.13f, 0.10f), 0.1f));
	for (float z : { -0.01f, 0.014f }) {
		MeshInstance3D *band = memnew(MeshInstance3D);
		band->set_mesh(stripe);
		band->set_position(Vector3(0, 0, z));
		bee->add_child(band);
	}

	Ref<StandardMaterial3D> gauze = make_fade_material(Color(0.92f, 0.96f, 1.0f, 0.5f));
	// A plane is drawn from one side only by default, so without this the wings would vanish when
	// seen from below.
	gauze->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
	Ref<PlaneMesh> wing;
	wing.instantiate();
	wing->set_size(Vector2(0.034f, 0.02f));
	wing->set_material(gauze);
	for (float side : { 1.0f, -1.0f }) {
		MeshInstance3D *blade = memnew(MeshInstance3D);
		blade->set_mesh(wing);
		blade->set_position(Vector3(0.02f * side, 0.014f, 0));
		blade->set_rotation(Vector3(0, 0, -0.4f * side));
		bee->add_child(blade);
	}
	bees[p_index] = bee;
}

void MorningGlory::step(float p_delta) {
	elapsed += p_delta;
	// The cycle can be null; both targets are then 0, so the flowers close, the dew fades and the
	// bees stay hidden.
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);

	flower_open = ease_toward(flower_open, opening_target(cycle), 0.55f, p_delta);
	// All flowers share one openness, so the count is either 0 or FLOWER_COUNT.
	open_flowers = flower_open > 0.5f ? FLOWER_COUNT : 0;
	const float size = 0.82f * flower_open + 0.18f;
	for (int i = 0; i < FLOWER_COUNT; i++) {
		if (Node3D *flower = flowers[i]) {
			flower->set_scale(Vector3(size, size, size));
			// A closed flower is pitched by -0.95 radians and levels out as it opens. The yaw is
			// fixed per flower, and the phase also staggers the sway, which swings at 0.35 of
			// sway_amp when closed and at all of it when open.
			flower->set_rotation(Vector3(-0.95f * (1.0f - flower_open), 0.35f * flower_phases[i], std::sin(1.2f * elapsed + flower_phases[i]) * sway_amp * (0.65f * flower_open + 0.35f)));
		}
	}

	dew_level = ease_toward(dew_level, dew_target(cycle), 0.5f, p_delta);
	dew_visible = 0;
	for (MeshInstance3D *dew : dew_drops) {
		if (!dew) {
			continue;
		}
		dew->set_visible(dew_level > 0.05f);
		if (dew_level > 0.05f) {
			// Drops appear at about 0.43 of full size when the level passes 0.05 and grow to full
			// size at 1.
			const float drop = 0.6f * dew_level + 0.4f;
			dew->set_scale(Vector3(drop, drop, drop));
			dew_visible++;
		}
	}

	// The weather is read without easing, so bees leave at once while the flowers lag. At 0.25
	// rain the opening target can still reach about 0.79, yet the bees are already gone.
	const bool buzzing = flower_open > 0.5f && cycle && cycle->rain_amount < 0.25f && cycle->snow_amount < 0.15f;
	bees_visible = buzzing ? BEE_COUNT : 0;
	for (int k = 0; k < BEE_COUNT; k++) {
		Node3D *bee = bees[k];
		if (!bee) {
			continue;
		}
		bee->set_visible(buzzing);
		if (!buzzing) {
			continue;
		}
		const float fk = static_cast<float>(k);
		// The second bee circles faster (1.30 against 1.15 radians per second) and starts 2.4
		// radians ahead, so the pair never moves in step. Its z stays between 0 and 0.36, in front
		// of the vine's base plane.
		const float a = (1.15f + 0.15f * fk) * elapsed + 2.4f * fk;
		bee->set_position(Vector3(0.38f * std::cos(a) + (k == 0 ? -0.55f : 0.55f), 1.02f + 0.1f * std::sin(2.3f * elapsed + fk), 0.18f + 0.18f * std::sin(a)));
		// The body is longest along Z, and a yaw of -a points +Z at (-sin a, cos a), roughly the
		// direction of flight. The fast roll is a wobble of up to 0.18 radians.
		bee->set_rotation(Vector3(0, -a, 0.18f * std::sin(18.0f * elapsed + fk)));
	}
}

} // namespace godot
