/*
 * Builds a small animal from toon meshes and runs it as a two-state machine driven by the player's
 * distance. Entering the tree starts the snuffle synthesis; READY fixes the home point, then
 * builds the body and the voice, and each process frame runs step. Step first gates everything on
 * night and weather, then handles the curled state, and only after that wanders, leaves prints and
 * snuffles. The node stays at home while its child model moves, so distances, prints and sound
 * positions are taken from the model.
 */
#include "entities/hedgehog.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/footprint_manager.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <cmath>

namespace godot {

namespace {

const Color FUR(0.42f, 0.31f, 0.2f);
const Color SPINE(0.28f, 0.22f, 0.15f);
const Color FACE(0.86f, 0.76f, 0.6f);
const Color HEDGEHOG_DARK(0.1f, 0.08f, 0.06f);

// Uncurling needs more distance than curling, so a player at 4 units changes nothing: a roaming
// animal keeps roaming and a curled one stays curled. With one shared threshold the state would
// flicker at the boundary.
constexpr float CURL_DISTANCE = 3.5f;
constexpr float UNCURL_DISTANCE = 5.0f;
constexpr float UNCURL_DELAY = 1.2f;
constexpr float SNUFFLE_DISTANCE = 8.0f;

// Where a missing player is taken to be: far below everything, so nothing reacts to it.
const Vector3 HEDGEHOG_NO_PLAYER(0, -999, 0);

const Vector3 FOOT_PIVOTS[4] = {
	Vector3(-0.1f, 0.03f, 0.16f),
	Vector3(-0.1f, 0.03f, -0.16f),
	Vector3(0.1f, 0.03f, 0.16f),
	Vector3(0.1f, 0.03f, -0.16f),
};

// One raw draw modulo p_n, as a float for the formulas that scale it.
float draw_mod(std::mt19937 &p_rng, uint32_t p_n) {
	return static_cast<float>(rand_mod(p_rng, p_n));
}

} // namespace

void Hedgehog::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_showing"), &Hedgehog::is_showing);
	ClassDB::bind_method(D_METHOD("get_home"), &Hedgehog::get_home);
	ClassDB::bind_method(D_METHOD("is_curled"), &Hedgehog::is_curled);
	ClassDB::bind_method(D_METHOD("get_state_value"), &Hedgehog::get_state_value);
	ClassDB::bind_method(D_METHOD("get_snuffle_ready"), &Hedgehog::get_snuffle_ready);
	ClassDB::bind_method(D_METHOD("get_snuffle_playing"), &Hedgehog::get_snuffle_playing);
}

bool Hedgehog::is_showing() const {
	return model && model->is_visible();
}

bool Hedgehog::get_snuffle_playing() const {
	return voice && voice->is_playing();
}

ClipSamples Hedgehog::synth_snuffle() {
	float low = 0.0f;
	return synth_samples(SNUFFLE_FRAMES, [&low](int64_t p_index) {
		const float t = clip_time(p_index);
		const float noise = index_noise(static_cast<uint32_t>(p_index));
		low += 0.1f * (noise - low);
		const float signal = 1.4f * low + 0.2f * noise;
		float window = 0.0f;
		if (t > 0.0f && t < 0.1f) {
			window = std::sin(static_cast<float>(Math_PI) * t / 0.1f);
		} else if (t - 0.16f > 0.0f && t - 0.16f < 0.1f) {
			window = std::sin(static_cast<float>(Math_PI) * (t - 0.16f) / 0.1f);
		}
		return sample_scaled_clamp(window * signal, 9000.0f);
	});
}

Ref<AudioStreamWAV> Hedgehog::make_snuffle() {
	return make_clip_stream(synth_snuffle(), false);
}

void Hedgehog::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				snuffle_job.start(&Hedgehog::synth_snuffle);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			sky.set(find_sibling<SkyCycle>(this, "SkyCycle"));
			player.set(find_sibling<Node3D>(this, "Player"));
			// Snapping has to come before home is read, because home.y becomes the height of the
			// model and of its later targets.
			snap_to_terrain(this, find_sibling<TerrainBuilder>(this, "Terrain"), 0.01f);
			home = get_global_position();
			move_from = home;
			target = home;
			build_body();

			snuffle_stream = take_clip_stream(snuffle_job, &Hedgehog::synth_snuffle, false);
			voice = add_voice(this, "Snuffle", snuffle_stream, -22.0f, 10.0f);
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void Hedgehog::build_body() {
	const Ref<Shader> shader = load_toon_shader();

	model = memnew(Node3D);
	model->set_name("HedgehogModel");
	add_child(model);
	// A global position needs the node inside the tree, so this follows add_child.
	model->set_global_position(home);

	add_toon_mesh(model, make_sphere_mesh(0.2f, 0.4f, 12, 7), shader, FUR, Vector3(0, 0.15f, 0), Vector3(), Vector3(1.05f, 0.72f, 1.3f));

	// Eighteen spines share one cone.
	const Ref<CylinderMesh> spine_mesh = make_cylinder_mesh(0.0f, 0.022f, 0.12f, 4, 1);
	spine_mesh->set_material(make_toon_material(shader, SPINE, 0.2f));
	for (int ring = 0; ring < 3; ring++) {
		// Rings of 8, 6 and 4 spines, each ring narrower and lower than the one before and turned
		// by a further 0.4 radians.
		const int count = 8 - 2 * ring;
		const float radius = 0.15f - 0.02f * static_cast<float>(ring);
		for (int j = 0; j < count; j++) {
			const float theta = static_cast<float>(Math_TAU) * static_cast<float>(j) / static_cast<float>(count) + 0.4f * static_cast<float>(ring);
			MeshInstance3D *spine = memnew(MeshInstance3D);
			spine->set_mesh(spine_mesh);
			spine->set_position(Vector3(radius * std::cos(theta), 0.26f - 0.05f * static_cast<float>(ring), radius * std::sin(theta) - 0.02f));
			// Leans the spine outward: at theta = 0 it stands on the +X side, and the turn about Z
			// tips its top toward +X.
			spine->set_rotation(Vector3(0.45f * std::sin(theta), 0, -0.45f * std::cos(theta)));
			model->add_child(spine);
		}
	}

	head = memnew(Node3D);
	head->set_name("Head");
	head->set_position(Vector3(0, 0.13f, 0.24f));
	model->add_child(head);
	add_toon_sphere(head, shader, Vector3(), FACE, 0.11f);
	add_toon_sphere(head, shader, Vector3(0, -0.01f, 0.11f), HEDGEHOG_DARK, 0.028f);
	for (float side : { -1.0f, 1.0f }) {
		add_toon_sphere(head, shader, Vector3(0.045f * side, 0.03f, 0.075f), HEDGEHOG_DARK, 0.012f);
	}
	for (float side : { -1.0f, 1.0f }) {
		add_toon_sphere(head, shader, Vector3(0.08f * side, 0.07f, -0.01f), FUR, 0.028f);
	}

	for (int i = 0; i < 4; i++) {
		feet[i] = memnew(Node3D);
		feet[i]->set_position(FOOT_PIVOTS[i]);
		model->add_child(feet[i]);
		add_toon_box(feet[i], shader, Vector3(0.05f, 0.04f, 0.08f), Vector3(), HEDGEHOG_DARK);
	}
}

void Hedgehog::set_feet_visible(bool p_visible) {
	for (Node3D *foot : feet) {
		if (foot) {
			foot->set_visible(p_visible);
		}
	}
}

// Needs both voice and model: callers check voice, and step has returned earlier if there is no
// model. The voice is moved first because the model has usually wandered away from the node the
// voice was added to.
void Hedgehog::play_voice(float p_pitch, float p_volume_db) {
	voice->set_global_position(model->get_global_position() + Vector3(0, 0.2f, 0));
	voice->set_pitch_scale(p_pitch);
	voice->set_volume_db(p_volume_db);
	voice->play();
}

void Hedgehog::step(float p_delta) {
	elapsed += p_delta;

	const SkyCycle *cycle = sky.get();
	// Rain and snow add up, so 0.25 of each hides the animal though either alone would not.
	// Without a sky cycle it stays hidden.
	const bool shown = cycle && cycle->get_night_factor() > 0.5f && cycle->rain_amount + cycle->snow_amount < 0.4f;
	// Returning here freezes the state and the curl, wander and snuffle timers, so an animal
	// hidden while curled is still curled when it reappears.
	if (!shown) {
		if (model) {
			model->hide();
		}
		return;
	}
	if (!model) {
		return;
	}
	model->show();

	const Node3D *player_node = player.get();
	const Vector3 player_pos = player_node ? player_node->get_global_position() : HEDGEHOG_NO_PLAYER;
	const float distance = model->get_global_position().distance_to(player_pos);

	if (state == STATE_CURLED) {
		curl_timer += p_delta;
		model->set_scale(Vector3(1, 0.55f, 1));
		if (head) {
			head->set_rotation(Vector3(0.55f, 0, 0));
		}
		set_feet_visible(false);
		// Distance alone is not enough: the ball holds for more than 1.2 s even if the player
		// darts away at once.
		if (distance > UNCURL_DISTANCE && curl_timer > UNCURL_DELAY) {
			state = STATE_ROAMING;
			model->set_scale(Vector3(1, 1, 1));
			if (head) {
				head->set_rotation(Vector3());
			}
			set_feet_visible(true);
			wander_timer = 1.0f;
		}
		return;
	}

	if (distance < CURL_DISTANCE) {
		// This frame changes only the state and plays the huff; the curled pose is applied from
		// the next shown frame on.
		state = STATE_CURLED;
		curl_timer = 0.0f;
		if (voice) {
			play_voice(1.05f, -20.0f);
		}
		return;
	}

	wander_timer -= p_delta;
	if (wander_timer <= 0.0f) {
		draw_target();
	}

	// Exponential approach, so the gap to a fixed target closes at the same pace at any frame
	// rate. At 60 frames a second k is about 0.036.
	const float k = 1.0f - std::exp(-2.2f * p_delta);
	Vector3 pos = model->get_global_position();
	pos = Vector3(pos.x + k * (target.x - pos.x), move_from.y, pos.z + k * (target.z - pos.z));
	model->set_global_position(pos);

	const float dx = target.x - move_from.x;
	const float dz = target.z - move_from.z;
	if (dx * dx + dz * dz > 0.001f) {
		// The head sits at local +Z, so a leg toward +X (dx > 0, dz = 0) gives yaw = pi / 2. The
		// direction is measured from the start of the leg, which keeps it steady as the model
		// nears the target.
		const float yaw = std::atan2(dx, dz);
		model->set_rotation(Vector3(0, yaw, 0));
		const float px = pos.x - last_print_pos.x;
		const float pz = pos.z - last_print_pos.z;
		FootprintManager *prints = FootprintManager::instance;
		if (std::sqrt(px * px + pz * pz) > 0.25f && prints) {
			last_print_pos = pos;
			// The offset (c, -s) is perpendicular to the heading (sin yaw, cos yaw), which puts
			// one print 0.045 to each side of the path.
			const float c = 0.045f * std::cos(yaw);
			const float s = 0.045f * std::sin(yaw);
			prints->spawn_footprint(FootprintManager::TYPE_PAW, Vector3(pos.x + c, pos.y + 0.01f, pos.z - s), yaw, 0.3f, -1);
			prints->spawn_footprint(FootprintManager::TYPE_PAW, Vector3(pos.x - c, pos.y + 0.01f, pos.z + s), yaw, 0.3f, -1);
		}
	}

	if (head) {
		head->set_rotation(Vector3(0.1f * std::sin(3.0f * elapsed), 0.2f * std::sin(1.1f * elapsed), 0));
	}

	snuffle_timer -= p_delta;
	if (snuffle_timer <= 0.0f) {
		if (voice && distance < SNUFFLE_DISTANCE) {
			play_voice(0.9f + 0.002f * draw_mod(rng, 100), -22.0f);
		}
		// Waits 4 to 8.99 s before the next try, even when this one made no sound. The pitch draw
		// above is taken only for a snuffle that plays, so the player's distance also shifts later
		// draws.
		snuffle_timer = 4.0f + 0.01f * draw_mod(rng, 500);
	}
}

// Picks a point 0.6 to 1.794 units from home rather than from the current position, so the legs
// cannot add up to a drift. The new leg's heading and height come from move_from, so it must be
// refreshed here. The wait adds up to between 2.8 and 7.578 s.
void Hedgehog::draw_target() {
	const float angle = 0.01f * draw_mod(rng, 628);
	const float radius = 0.6f + 0.006f * draw_mod(rng, 200);
	move_from = model->get_global_position();
	target = Vector3(home.x + radius * std::cos(angle), home.y, home.z + radius * std::sin(angle));
	// Three parts, each its own draw, taken in this order.
	float wait = 1.2f;
	wait += 1.6f + 0.012f * draw_mod(rng, 150);
	wait += 0.01f * draw_mod(rng, 300);
	wander_timer = wait;
}

} // namespace godot
