/*
 * Runs a small group of snails and the slime marks they leave behind. Each step updates a rain
 * flag from the sky, lets step_snail ease every snail out or away, steer it and drop marks, and
 * then ages the marks. The marks live in parallel arrays used as a ring, and one MultiMesh draws
 * them, with slot i of the arrays matching instance i. The emerged and retracted counts are
 * rebuilt from zero in each step, so they describe the latest one only.
 */
#include "entities/snail_patch.h"

#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <cmath>

namespace godot {

namespace {

// Snail positions are local to this node, yet they are compared with the player's global position,
// so the patch has to sit unrotated at the world origin.
const Vector3 PATCH_CENTRE(10.6f, 0, 14.0f);
const float OFFSETS[SnailPatch::SNAIL_COUNT][2] = { { 0, 0 }, { 0.7f, 0.35f }, { -0.6f, 0.5f }, { 0.25f, -0.55f } };
// An expired mark: nothing at the origin.
const Transform3D NO_MARK(Basis().scaled(Vector3()), Vector3());

// Reaches direct children only, which is why build calls it once for the snail's node and again
// for the body nested inside it.
void no_shadow_below(Node *p_parent) {
	for (int i = 0; i < p_parent->get_child_count(); i++) {
		if (MeshInstance3D *mesh = Object::cast_to<MeshInstance3D>(p_parent->get_child(i))) {
			mesh->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		}
	}
}

} // namespace

void SnailPatch::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_snail_count"), &SnailPatch::get_snail_count);
	ClassDB::bind_method(D_METHOD("get_emerge_count"), &SnailPatch::get_emerge_count);
	ClassDB::bind_method(D_METHOD("get_retract_count"), &SnailPatch::get_retract_count);
	ClassDB::bind_method(D_METHOD("get_trail_active"), &SnailPatch::get_trail_active);
	ClassDB::bind_method(D_METHOD("get_active"), &SnailPatch::get_active);
}

void SnailPatch::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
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

// Falls back to height 0 when there is no terrain.
float SnailPatch::ground_height(float p_x, float p_z) {
	const TerrainBuilder *ground = keep_terrain(terrain, this, Lookup::FROM_ROOT);
	return ground ? ground->height_at(p_x, p_z) : 0.0f;
}

void SnailPatch::build() {
	const Ref<Shader> shader = load_toon_shader();
	for (int i = 0; i < SNAIL_COUNT; i++) {
		Snail &snail = snails[i];
		const float x = PATCH_CENTRE.x + OFFSETS[i][0];
		const float z = PATCH_CENTRE.z + OFFSETS[i][1];
		snail.home = Vector3(x, ground_height(x, z), z);
		snail.position = snail.home;
		// Spreads the starting headings and phases by index, so that the snails neither face the
		// same way nor sway in step.
		snail.yaw = 1.7f * static_cast<float>(i);
		snail.phase = 1.9f * static_cast<float>(i);

		Node3D *node = memnew(Node3D);
		node->set_name(String("Snail") + String::num_int64(i));
		node->set_position(snail.position);
		node->set_rotation(Vector3(0, snail.yaw, 0));
		node->hide();
		add_child(node);
		add_toon_sphere(node, shader, Vector3(0, 0.055f, -0.025f), Color(0.62f, 0.42f, 0.20f), 0.055f);
		add_toon_sphere(node, shader, Vector3(0, 0.082f, -0.008f), Color(0.72f, 0.50f, 0.24f), 0.038f);
		add_toon_sphere(node, shader, Vector3(0, 0.099f, 0.008f), Color(0.82f, 0.60f, 0.30f), 0.024f);
		add_toon_sphere(node, shader, Vector3(0, 0.108f, 0.02f), Color(0.90f, 0.72f, 0.42f), 0.012f);

		Node3D *body = memnew(Node3D);
		body->set_name("Body");
		// The body hangs on its own node, apart from the shell spheres, so that step_snail can
		// squash it and pull it back while the shell keeps its shape.
		body->set_position(Vector3(0, 0, 0.045f));
		node->add_child(body);
		add_toon_sphere(body, shader, Vector3(0, 0.012f, 0), Color(0.88f, 0.80f, 0.66f), 0.06f)->set_scale(Vector3(0.42f, 0.22f, 1.02f));
		add_toon_sphere(body, shader, Vector3(0, 0.021f, 0.058f), Color(0.92f, 0.85f, 0.72f), 0.034f)->set_scale(Vector3(0.95f, 0.90f, 1.0f));
		for (float side : { -1.0f, 1.0f }) {
			add_toon_box(body, shader, Vector3(0.005f, 0.038f, 0.005f), Vector3(0.012f * side, 0.05f, 0.074f), Color(0.86f, 0.78f, 0.64f), Vector3(0.5f, 0, 0));
		}
		for (float side : { -1.0f, 1.0f }) {
			add_toon_sphere(body, shader, Vector3(0.012f * side, 0.066f, 0.091f), Color(0.16f, 0.12f, 0.09f), 0.005f);
		}
		no_shadow_below(node);
		no_shadow_below(body);
		snail.node.set(node);
		snail.body.set(body);
	}

	Ref<PlaneMesh> mark;
	mark.instantiate();
	// The long side lies along Z, the direction a snail with yaw 0 creeps in, so turning a mark by
	// the snail's yaw lines it up with the path.
	mark->set_size(Vector2(0.055f, 0.16f));
	Ref<StandardMaterial3D> slime = make_fade_material(Color(1, 1, 1, 1));
	// Without this flag the per-instance colours would not reach the material and the marks could
	// not fade one by one.
	slime->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
	mark->set_material(slime);
	trail_multimesh.instantiate();
	trail_multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	trail_multimesh->set_use_colors(true);
	trail_multimesh->set_mesh(mark);
	// The transform format and the use of colours have to be set before this, as a MultiMesh
	// refuses to change them once it has instances.
	trail_multimesh->set_instance_count(TRAIL_SLOTS);
	for (int i = 0; i < TRAIL_SLOTS; i++) {
		// An age beyond TRAIL_LIFE marks the slot as free, so nothing shows until lay_mark resets
		// it to zero.
		trail_ages[i] = 999.0f;
		trail_lives[i] = TRAIL_LIFE;
		trail_multimesh->set_instance_transform(i, NO_MARK);
		trail_multimesh->set_instance_color(i, Color(1, 1, 1, 0));
	}
	slime_trails = memnew(MultiMeshInstance3D);
	slime_trails->set_name("SlimeTrails");
	slime_trails->set_multimesh(trail_multimesh);
	add_child(slime_trails);
}

void SnailPatch::lay_mark(const Vector3 &p_position, float p_yaw) {
	trail_positions[trail_cursor] = p_position;
	trail_yaws[trail_cursor] = p_yaw;
	trail_ages[trail_cursor] = 0.0f;
	trail_lives[trail_cursor] = TRAIL_LIFE;
	// At the top speed of 0.075 a snail lays a mark about every 2.1 seconds, so four of them have
	// roughly 38 alive within 20 seconds. That just fits 40 slots; faster snails or a longer life
	// would cut off marks that are still visible.
	trail_cursor = (trail_cursor + 1) % TRAIL_SLOTS;
}

void SnailPatch::step(float p_delta) {
	patch_time += p_delta;
	if (!is_inside_tree()) {
		return;
	}
	// Refreshes the player reference that step_snail reads without looking it up again.
	keep_neighbour(player, this, "Player", Lookup::FROM_ROOT);
	keep_terrain(terrain, this, Lookup::FROM_ROOT);
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);

	if (!cycle) {
		rain_active = false;
	} else if (rain_active) {
		// Starting and stopping use different limits so that the snails don't flicker in and out
		// around one value. Rain of 0.2 keeps them out if they already are, but does not bring
		// them out.
		rain_active = !(cycle->rain_amount < 0.15f || cycle->snow_amount > 0.3f);
	} else {
		rain_active = cycle->rain_amount > 0.3f && cycle->snow_amount < 0.2f;
	}

	emerge_count = 0;
	retract_count = 0;
	for (Snail &snail : snails) {
		if (Node3D *node = snail.node.get()) {
			step_snail(snail, node, p_delta);
		}
	}
	if (trail_multimesh.is_valid()) {
		update_marks(p_delta);
	}
}

void SnailPatch::step_snail(Snail &r_snail, Node3D *p_node, float p_delta) {
	r_snail.emerge = rain_active ? ease_toward(r_snail.emerge, 1.0f, 0.7f, p_delta) : ease_toward(r_snail.emerge, 0.0f, 0.45f, p_delta);
	// Leaves before anything moves, so a hidden snail keeps its place and comes out there in the
	// next rain, not at its home.
	if (r_snail.emerge < 0.02f) {
		p_node->hide();
		return;
	}
	p_node->show();
	// Runs from about 0.36 when the snail first shows to 1 when it is fully out.
	const float size = 0.35f + 0.65f * r_snail.emerge;
	p_node->set_scale(Vector3(size, size, size));

	float near = 0.0f;
	if (const Node3D *watcher = player.get()) {
		const Vector3 at = watcher->get_global_position();
		near = Vector2(at.x - r_snail.position.x, at.z - r_snail.position.z).length() < SHY_DISTANCE ? 1.0f : 0.0f;
	}
	r_snail.shy = ease_toward(r_snail.shy, near, 3.5f, p_delta);

	bool creeping = false;
	// Above 0.5 the snail counts as retracted, and below 0.25 it may creep. In between it stands
	// still without being counted, so it waits until the player is well away.
	if (r_snail.shy > 0.5f) {
		retract_count++;
	} else if (rain_active && r_snail.emerge > 0.6f && r_snail.shy < 0.25f) {
		creeping = true;
		r_snail.yaw += 0.45f * p_delta * std::sin(0.31f * patch_time + r_snail.phase);
		const float to_home_x = r_snail.home.x - r_snail.position.x;
		const float to_home_z = r_snail.home.z - r_snail.position.z;
		if (Vector2(to_home_x, to_home_z).length() > LEASH) {
			// The bearing uses atan2(x, z) to match the sine and cosine used for moving below. Yaw
			// grows without wrapping, so the difference is brought into half a turn either way: a
			// bearing of 0.1 with a yaw of 6.0 gives -5.9, which becomes about 0.38, the short way
			// round.
			float turn = std::atan2(to_home_x, to_home_z) - r_snail.yaw;
			while (turn > 3.14159f) {
				turn -= 6.28318f;
			}
			while (turn < -3.14159f) {
				turn += 6.28318f;
			}
			const float limit = 1.4f * p_delta;
			// The leash turns the snail gradually, at most 1.4 radians a second, and does not
			// clamp its position, so it may stray a little past LEASH while it comes about.
			r_snail.yaw += std::fmin(std::fmax(turn, -limit), limit);
		}
		const float speed = 0.055f + 0.02f * std::sin(1.7f * r_snail.phase);
		r_snail.position.x += std::sin(r_snail.yaw) * speed * p_delta;
		r_snail.position.z += std::cos(r_snail.yaw) * speed * p_delta;
		r_snail.trail_accum += speed * p_delta;
		// The spacing equals the length of a mark, so on a straight path the marks join into one
		// line.
		if (r_snail.trail_accum > 0.16f) {
			r_snail.trail_accum = 0.0f;
			lay_mark(Vector3(r_snail.position.x - 0.07f * std::sin(r_snail.yaw), r_snail.position.y, r_snail.position.z - 0.07f * std::cos(r_snail.yaw)), r_snail.yaw);
		}
	}

	r_snail.position.y = ground_height(r_snail.position.x, r_snail.position.z);
	p_node->set_position(r_snail.position);
	p_node->set_rotation(Vector3(0, r_snail.yaw, 0));
	if (Node3D *body = r_snail.body.get()) {
		const float wobble = creeping ? 1.0f + 0.12f * std::sin(3.2f * patch_time + r_snail.phase) : 1.0f;
		// Fully shy, the body shrinks to 0.55 of its height and 0.45 of its length, and its centre
		// slides from 0.045 to -0.015, in under the shell.
		body->set_scale(Vector3(1, 1.0f - 0.45f * r_snail.shy, (1.0f - 0.55f * r_snail.shy) * wobble));
		body->set_position(Vector3(0, 0, 0.045f - 0.06f * r_snail.shy));
	}
	if (r_snail.emerge > 0.5f) {
		emerge_count++;
	}
}

void SnailPatch::update_marks(float p_delta) {
	trail_active = 0;
	for (int i = 0; i < TRAIL_SLOTS; i++) {
		// Ageing stops at the end of life, so free slots don't keep counting up.
		if (trail_ages[i] < trail_lives[i]) {
			trail_ages[i] += p_delta;
		}
		if (trail_ages[i] >= trail_lives[i]) {
			trail_multimesh->set_instance_transform(i, NO_MARK);
			trail_multimesh->set_instance_color(i, Color(1, 1, 1, 0));
			continue;
		}
		// Squaring the fade makes a mark dim quickly at first: halfway through its life the
		// opacity is 0.2 * 0.25 = 0.05, a quarter of the start.
		const float fade = 1.0f - trail_ages[i] / trail_lives[i];
		// The small lift keeps the flat mark from flickering against the ground.
		trail_multimesh->set_instance_transform(i, Transform3D(Basis(Vector3(0, 1, 0), trail_yaws[i]), trail_positions[i] + Vector3(0, 0.006f, 0)));
		trail_multimesh->set_instance_color(i, Color(0.70f, 0.86f, 0.84f, 0.2f * fade * fade));
		trail_active++;
	}
}

} // namespace godot
