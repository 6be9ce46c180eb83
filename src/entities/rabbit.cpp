/*
 * Builds a small rabbit from toon-shaded primitives and moves it with a per-frame step. Each step
 * reads night, rain and snow from the sky node, eases the coat colour, then hands a local copy of
 * the position to go_home or stay_out and writes it back once at the end. Both branches share hop,
 * which carries the rabbit toward target while moving is set and clears that flag on arrival. The
 * node itself travels over the ground, while the child model takes the crouch, the idle bob and
 * the facing.
 */
#include "entities/rabbit.h"

#include "kit/collision.h"
#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/footprint_manager.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <cmath>
#include <random>

namespace godot {

namespace {

const Color SUMMER_BODY(0.7f, 0.63f, 0.55f);
const Color SUMMER_EAR(0.58f, 0.51f, 0.44f);

// Distance below which a resting rabbit bolts from the player.
constexpr float BOLT_DISTANCE = 1.35f;
constexpr float HOP_SPEED = 2.4f;
constexpr float HOP_HEIGHT = 0.26f;

// A sphere wearing one of the coat materials, which the winter recolours.
MeshInstance3D *add_coat_sphere(Node *p_parent, const Ref<ShaderMaterial> &p_material, float p_radius, float p_height, int p_segments, int p_rings, const Vector3 &p_position, const Vector3 &p_scale) {
	const Ref<SphereMesh> mesh = make_sphere_mesh(p_radius, p_height, p_segments, p_rings);
	mesh->set_material(p_material);
	MeshInstance3D *instance = memnew(MeshInstance3D);
	instance->set_mesh(mesh);
	instance->set_position(p_position);
	instance->set_scale(p_scale);
	p_parent->add_child(instance);
	return instance;
}

// Adds a scaled shift to the summer colour, so a coat of 0 gives it back unchanged. At a full coat
// the body's red goes from 0.7 to 0.7 + 0.88 * 0.25 = 0.92, with green and blue landing close by,
// which gives a near-white.
Color coat_colour(const Color &p_summer, float p_gain, const Color &p_shift, float p_coat) {
	const float k = p_gain * p_coat;
	return Color(p_summer.r + k * p_shift.r, p_summer.g + k * p_shift.g, p_summer.b + k * p_shift.b, 1.0f);
}

} // namespace

void Rabbit::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_snow_coat"), &Rabbit::get_snow_coat);
}

// Depends on the coordinates alone, so a rabbit placed at the same spot starts with the same rolls
// in each run.
uint32_t Rabbit::home_seed(float p_x, float p_z) {
	const int64_t z_term = seed_truncate(static_cast<double>(p_z) * 19349663.0);
	const int64_t x_term = seed_truncate(static_cast<double>(p_x) * 73856093.0);
	return seed_shift_left(z_term, 13) ^ seed_low_bits(x_term);
}

void Rabbit::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build_body();
			// The scene's placement is read once here; hop targets, the hop's ground level and the
			// retreat are all measured from it afterwards.
			home = get_global_position();
			std::mt19937 rng(home_seed(home.x, home.z));
			// The first step by day clears this roll, so it only matters for a rabbit that starts
			// at night.
			stays_in = rand_unit(rng) < 0.5f;
			night_roll_timer = rand_range(rng, 12.0f, 32.0f);
			wait_timer = 1.0f;
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void Rabbit::build_body() {
	const Ref<Shader> shader = load_toon_shader();
	body_material = make_toon_material(shader, SUMMER_BODY, TOON_MESH_RIM);
	ear_material = make_toon_material(shader, SUMMER_EAR, TOON_MESH_RIM);

	model = memnew(Node3D);
	model->set_name("Model");
	add_child(model);

	add_coat_sphere(model, body_material, 0.15f, 0.28f, 9, 4, Vector3(0, 0.15f, 0.02f), Vector3(0.9f, 0.85f, 1.3f));
	add_coat_sphere(model, body_material, 0.105f, 0.21f, 10, 6, Vector3(0, 0.25f, -0.17f), Vector3(1, 1, 1));
	add_toon_mesh(model, make_sphere_mesh(0.052f, 0.09f, 8, 4), shader, Color(0.84f, 0.79f, 0.72f), Vector3(0, 0.215f, -0.255f), Vector3(), Vector3(1, 0.75f, 1));
	add_toon_sphere(model, shader, Vector3(0, 0.24f, -0.3f), Color(0.86f, 0.47f, 0.5f), 0.016f);
	for (float side : { -1.0f, 1.0f }) {
		add_toon_sphere(model, shader, Vector3(0.055f * side, 0.275f, -0.245f), Color(0.05f, 0.04f, 0.04f), 0.018f);
	}
	add_toon_mesh(model, make_sphere_mesh(0.068f, 0.12f, 6, 3), shader, Color(0.92f, 0.9f, 0.88f), Vector3(0, 0.17f, 0.22f));
	for (float side : { -1.0f, 1.0f }) {
		MeshInstance3D *ear = add_toon_box(model, shader, Vector3(0.045f, 0.22f, 0.02f), Vector3(0.055f * side, 0.42f, -0.14f), SUMMER_EAR, Vector3(-0.15f, 0, 0.12f * side));
		// The ears and paws override their own material with the shared one, so that changing the
		// albedo of the two coat materials in step recolours them as well.
		ear->set_material_override(ear_material);
	}
	for (float side : { -1.0f, 1.0f }) {
		add_toon_box(model, shader, Vector3(0.02f, 0.16f, 0.01f), Vector3(0.053f * side, 0.42f, -0.128f), Color(0.85f, 0.65f, 0.65f), Vector3(-0.15f, 0, 0.12f * side));
	}
	for (float side : { -1.0f, 1.0f }) {
		MeshInstance3D *paw = add_toon_box(model, shader, Vector3(0.05f, 0.06f, 0.05f), Vector3(0.07f * side, 0.04f, -0.16f), SUMMER_BODY);
		paw->set_material_override(body_material);
	}

	collider = memnew(AnimatableBody3D);
	collider->set_name("Collider");
	// The collider is carried along by its parent model, so the body must not take its transform
	// from the physics step.
	collider->set_sync_to_physics(false);
	collider->set_collision_layer(2);
	collider->set_collision_mask(0);
	model->add_child(collider);

	CollisionShape3D *trunk_shape = memnew(CollisionShape3D);
	trunk_shape->set_shape(cylinder_shape(0.18f, 0.35f));
	trunk_shape->set_position(Vector3(0, 0.18f, 0));
	collider->add_child(trunk_shape);

	CollisionShape3D *head_shape = memnew(CollisionShape3D);
	head_shape->set_shape(sphere_shape(0.14f));
	head_shape->set_position(Vector3(0, 0.22f, -0.16f));
	collider->add_child(head_shape);
}

void Rabbit::set_model_pose(const Vector3 &p_position, const Vector3 &p_scale) {
	if (model) {
		model->set_position(p_position);
		model->set_scale(p_scale);
	}
}

void Rabbit::step(float p_delta) {
	Vector3 pos = get_global_position();

	Node3D *sky_node = keep_neighbour(sky, this, "SkyCycle", Lookup::SIBLING);
	float night = 0.0f;
	float wet = 0.0f;
	float coat_goal = 0.0f;
	if (const SkyCycle *cycle = Object::cast_to<SkyCycle>(sky_node)) {
		night = cycle->get_night_factor();
		// Rain and snow add up: 0.3 of each makes 0.6, enough to send the rabbit home although
		// neither would do it alone. Without a sky node it stays day, dry and summer.
		wet = std::fmin(std::fmax(cycle->rain_amount + cycle->snow_amount, 0.0f), 1.0f);
		coat_goal = cycle->snow_amount > 0.25f ? 1.0f : 0.0f;
	}

	snow_coat = ease_exp(snow_coat, coat_goal, 0.8f, p_delta);
	static const StringName albedo("albedo");
	if (body_material.is_valid()) {
		body_material->set_shader_parameter(albedo, coat_colour(SUMMER_BODY, 0.88f, Color(0.25f, 0.33f, 0.43f), snow_coat));
	}
	if (ear_material.is_valid()) {
		ear_material->set_shader_parameter(albedo, coat_colour(SUMMER_EAR, 0.7f, Color(0.28f, 0.37f, 0.48f), snow_coat));
	}

	if (night > 0.45f) {
		// The timer runs only at night and keeps its remainder through the day, so after dusk the
		// rabbit stays out until the timer ends and a roll says otherwise.
		night_roll_timer -= p_delta;
		if (night_roll_timer <= 0.0f) {
			const float spot = 61.0f * pos.x + 23.0f * pos.z;
			// A tucked rabbit stands still, so the frame time mixed in here is what can vary the
			// seed from one roll to the next.
			std::mt19937 rng(position_seed(static_cast<double>(spot) + 1000.0 * static_cast<double>(p_delta)));
			stays_in = rand_unit(rng) < 0.55f;
			night_roll_timer = rand_range(rng, 14.0f, 38.0f);
		}
	} else {
		stays_in = false;
	}

	if ((night > 0.45f && stays_in) || wet > 0.5f) {
		go_home(pos, p_delta);
	} else {
		stay_out(pos, p_delta);
	}
	set_global_position(pos);
}

// Heads for home and crouches there. A trip already under way is finished first, because target
// changes only once moving is false.
void Rabbit::go_home(Vector3 &r_pos, float p_delta) {
	const float dx = home.x - r_pos.x;
	const float dz = home.z - r_pos.z;
	if (std::sqrt(dx * dx + dz * dz) <= 0.25f) {
		moving = false;
		// Snapping to home also drops the height left over from an unfinished hop.
		r_pos = home;
		tucked = true;
		const float k = 1.0f + 0.024f * std::sin(2.0f * p_delta + home.x);
		set_model_pose(Vector3(0, -0.05f, 0), Vector3(1.06f * k, 0.74f * k, 1.02f));
		return;
	}
	if (!moving) {
		moving = true;
		hop_time = 0.0f;
		target = home;
	}
	hop(r_pos, p_delta);
}

void Rabbit::stay_out(Vector3 &r_pos, float p_delta) {
	// Undoes the crouch once on leaving it; hop itself never resets the model's scale.
	if (tucked) {
		tucked = false;
		set_model_pose(Vector3(), Vector3(1, 1, 1));
	}
	if (moving) {
		hop(r_pos, p_delta);
		return;
	}
	wait_timer -= p_delta;
	if (model) {
		model->set_position(Vector3(0, 0.008f * std::sin(10.0f * wait_timer), 0));
	}
	static const NodePath player_path("Player");
	if (const Node3D *player = find_sibling<Node3D>(this, player_path)) {
		const Vector3 at = player->get_global_position();
		const float dx = at.x - r_pos.x;
		const float dz = at.z - r_pos.z;
		if (std::sqrt(dx * dx + dz * dz) < BOLT_DISTANCE) {
			// A close player only ends the wait. The next spot is drawn around home as usual, not
			// away from the player.
			wait_timer = 0.0f;
		}
	}
	if (wait_timer <= 0.0f) {
		// The timer's overshoot below zero feeds the seed, so resting at the same spot again need
		// not lead to the same next target.
		const float spot = 61.0f * r_pos.x + 23.0f * r_pos.z - 1000.0f * wait_timer;
		std::mt19937 rng(position_seed(static_cast<double>(spot), 5));
		const float angle = rand_range(rng, 0.0f, 6.2831f);
		const float radius = rand_range(rng, 1.0f, hop_radius);
		// Targets keep the height of home, since the ground is not sampled here; hop_radius
		// therefore should span fairly level ground.
		target = Vector3(home.x + radius * std::cos(angle), home.y, home.z + radius * std::sin(angle));
		moving = true;
		hop_time = 0.0f;
	}
}

void Rabbit::print_at(const Vector3 &p_pos, float p_dx, float p_dz) const {
	FootprintManager *prints = FootprintManager::instance;
	// A squared length of 0.001 is about 0.03 units; below that the direction is too short to give
	// a useful heading.
	if (prints && p_dx * p_dx + p_dz * p_dz > 0.001f) {
		prints->spawn_footprint(FootprintManager::TYPE_RABBIT, p_pos, std::atan2(p_dx, p_dz), 0.85f, -1);
	}
}

// Advances one frame toward target along a chain of arcs. The caller must have set target, moving
// and hop_time beforehand.
void Rabbit::hop(Vector3 &r_pos, float p_delta) {
	const float phase_before = std::fmod(hop_time, hop_period);
	hop_time += p_delta;
	const float phase = std::fmod(hop_time, hop_period);

	const float dx = target.x - r_pos.x;
	const float dz = target.z - r_pos.z;
	const float distance = std::sqrt(dx * dx + dz * dz);

	// Arriving within 0.12 snaps to the target on the ground. It also keeps the divisions by
	// distance below away from zero.
	if (distance < 0.12f) {
		moving = false;
		wait_timer = 0.5f + 1.1f * std::fmod(7.3f * r_pos.x + 3.1f * r_pos.z, 1.0f);
		r_pos = Vector3(target.x, home.y, target.z);
		if (model) {
			model->set_position(Vector3());
		}
		print_at(r_pos, dx, dz);
		return;
	}
	// A phase smaller than the last one means that the arc wrapped round, so the rabbit has just
	// touched down. With a period of 0.38, going from 0.37 to 0.39 gives a phase of 0.01 and
	// leaves a print.
	if (phase < phase_before) {
		print_at(r_pos, dx, dz);
	}

	// Capped at the remaining distance so that a long frame cannot overshoot. At 2.4 units a
	// second, one arc of 0.38 seconds covers about 0.91.
	const float stride = std::fmin(HOP_SPEED * p_delta, distance);
	r_pos.x += stride * dx / distance;
	r_pos.z += stride * dz / distance;
	r_pos.y = home.y + HOP_HEIGHT * std::sin(static_cast<float>(Math_PI) * phase / hop_period);

	if (model) {
		// look_at turns the model's negative Z toward the point, which is why build_body puts the
		// head at negative Z.
		model->look_at(r_pos + Vector3(dx, 0, dz) / distance, Vector3(0, 1, 0));
	}
}

} // namespace godot
