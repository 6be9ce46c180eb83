/*
 * Plays fetch as a small state machine: a throw starts the flight, then the dog runs to the ball,
 * carries it to the player, drops it and returns to idle. step() runs each frame; it moves ball or
 * dog according to the state, then sets the dog on the terrain and wags its tail. Changes of state
 * go through set_state(), because the flight limit, the drop pause and the tail all read the time
 * since the last change.
 */
#include "props/dog_fetch.h"

#include "entities/player/player.h"
#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace godot {

namespace {

constexpr float GRAVITY = 12.0f;
// Height of the ball's centre above the ground. Its radius is 0.1, so it rests with a gap of 0.02.
constexpr float BALL_REST = 0.12f;
constexpr float FLIGHT_LIMIT = 3.0f;
// The dog cannot step right across this circle unless one frame covers 0.9, which at a speed of
// 2.4 takes 0.375 s.
constexpr float PICK_UP_RANGE = 0.45f;
constexpr float DROP_RANGE = 0.9f;
constexpr float RUN_SPEED = 2.4f;
constexpr float CARRY_SPEED = 2.6f;
constexpr float DROP_PAUSE = 1.0f;
const Vector3 BALL_START(0.35f, 0.12f, 0.4f);

// Height is left out, so a ball stuck overhead can still be reached from below.
float horizontal_distance(const Vector3 &p_a, const Vector3 &p_b) {
	return Vector2(p_a.x - p_b.x, p_a.z - p_b.z).length();
}

} // namespace

void DogFetch::_bind_methods() {
	bind_interactable_operations<DogFetch>();
	ClassDB::bind_method(D_METHOD("get_state"), &DogFetch::get_state);
	ClassDB::bind_method(D_METHOD("get_fetch_count"), &DogFetch::get_fetch_count);
	ClassDB::bind_method(D_METHOD("get_dog_pos"), &DogFetch::get_dog_pos);
	ClassDB::bind_method(D_METHOD("get_ball_pos"), &DogFetch::get_ball_pos);
	ClassDB::bind_method(D_METHOD("get_wag"), &DogFetch::get_wag);
}

void DogFetch::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				bark_job.start(&DogFetch::synth_bark);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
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

String DogFetch::get_prompt() const {
	return String::utf8(state == IDLE ? "按 E 把球扔出去" : "小狗正追着球跑…");
}

// The throwing spot is where the scene put the dog, wherever the dog has run since.
Vector3 DogFetch::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.4f, 0);
}

void DogFetch::interact(const Vector3 &p_player_pos) {
	// A press in another state does nothing, so a ball in play is not thrown again.
	if (state == IDLE) {
		throw_ball(p_player_pos);
	}
}

ClipSamples DogFetch::synth_bark() {
	// Generator and phase carry over from one sample to the next, so the samples have to be
	// computed in order. The fixed seed gives the same noise on each synthesis.
	std::mt19937 rng(BARK_SEED);
	float phase = 0.0f;
	return synth_samples(BARK_FRAMES, [&](int64_t p_index) {
		const float t = clip_time(p_index);
		const float u = rand_unit(rng);
		const float envelope = std::clamp(t / 0.01f, 0.0f, 1.0f) * std::exp(-18.0f * t);
		// The pitch drops from 600 Hz towards 420 Hz and is near 501 Hz after 0.1 s. Because it
		// changes, the phase is summed sample by sample; multiplying the current frequency by t
		// would bend the pitch wrongly.
		const float frequency = 420.0f + 180.0f * std::exp(-8.0f * t);
		phase += static_cast<float>(Math_TAU) * frequency / static_cast<float>(CLIP_MIX_RATE);
		return sample_unit_clamp((0.8f * std::sin(phase) + 0.3f * (u - 0.5f)) * envelope, 28000.0f);
	});
}

Ref<AudioStreamWAV> DogFetch::make_bark() {
	return make_clip_stream(synth_bark(), false);
}

void DogFetch::build() {
	const Ref<Shader> shader = load_toon_shader();
	dog_pos = Vector3();
	dog_node = memnew(Node3D);
	dog_node->set_name("Dog");
	add_child(dog_node);

	add_toon_sphere(dog_node, shader, Vector3(0, 0.4f, 0), Color(0.64f, 0.46f, 0.28f), 0.2f)->set_scale(Vector3(0.9f, 0.9f, 1.6f));
	add_toon_sphere(dog_node, shader, Vector3(0, 0.58f, 0.3f), Color(0.7f, 0.52f, 0.32f), 0.13f);
	add_toon_box(dog_node, shader, Vector3(0.13f, 0.1f, 0.16f), Vector3(0, 0.54f, 0.44f), Color(0.6f, 0.44f, 0.28f));
	const Color ear(0.5f, 0.34f, 0.2f);
	add_toon_box(dog_node, shader, Vector3(0.07f, 0.14f, 0.05f), Vector3(-0.1f, 0.66f, 0.27f), ear, Vector3(0, 0, 0.2f));
	add_toon_box(dog_node, shader, Vector3(0.07f, 0.14f, 0.05f), Vector3(0.1f, 0.66f, 0.27f), ear, Vector3(0, 0, -0.2f));
	const Color leg(0.56f, 0.4f, 0.24f);
	for (float z : { 0.22f, -0.22f }) {
		for (float x : { -0.1f, 0.1f }) {
			add_toon_box(dog_node, shader, Vector3(0.06f, 0.28f, 0.06f), Vector3(x, 0.14f, z), leg);
		}
	}
	// The pivot sits at the root of the tail and the box reaches back from it, so a turn of the
	// pivot moves the tip and not the root.
	tail_node = memnew(Node3D);
	tail_node->set_name("Tail");
	tail_node->set_position(Vector3(0, 0.48f, -0.34f));
	dog_node->add_child(tail_node);
	add_toon_box(tail_node, shader, Vector3(0.05f, 0.05f, 0.22f), Vector3(0, 0.08f, -0.11f), Color(0.58f, 0.42f, 0.26f), Vector3(-0.6f, 0, 0));

	// The ball is a child of this node rather than of the dog, so the dog's movement does not drag
	// it along.
	ball_node = add_toon_mesh(this, make_sphere_mesh(0.1f, 0.2f, 10, 5), shader, Color(0.82f, 0.22f, 0.18f), BALL_START, Vector3(), Vector3(1, 1, 1), 0.3f);
	ball_pos = BALL_START;
	ball_node->set_visible(true);

	bark_stream = take_clip_stream(bark_job, &DogFetch::synth_bark, false);
	bark_player = add_voice(this, "BarkVoice", bark_stream, -8.0f, 24.0f);
}

void DogFetch::throw_ball(const Vector3 &p_player_pos) {
	// World +z is the fallback when no Player is found or the facing has almost no horizontal
	// part.
	Vector3 direction(0, 0, 1);
	if (const Player *thrower = Object::cast_to<Player>(player.get())) {
		const float x = thrower->facing.x;
		const float z = thrower->facing.z;
		// The limit is a squared length, so it stands for 0.1. A facing with x and z of 0.05 gives
		// 0.005 and keeps the fallback, as so short a vector is a poor guide to direction.
		if (x * x + z * z >= 0.01f) {
			direction = Vector3(x, 0, z).normalized();
		}
	}
	ball_pos = p_player_pos + 0.8f * direction + Vector3(0, 1.1f, 0);
	// On ground level with p_player_pos the ball falls from 1.1 to 0.12 in about 0.75 s and covers
	// some 4.1 units, landing about 4.9 ahead of the player.
	ball_vel = 5.5f * direction + Vector3(0, 3.2f, 0);
	if (ball_node) {
		ball_node->set_visible(true);
		ball_node->set_global_position(ball_pos);
	}
	set_state(BALL_FLYING);
	bark();
}

float DogFetch::ground_at(float p_x, float p_z) const {
	const TerrainBuilder *ground = terrain.get();
	return ground ? ground->height_at(p_x, p_z) : 0.0f;
}

void DogFetch::bark() {
	if (bark_player && bark_stream.is_valid()) {
		bark_player->play();
	}
}

void DogFetch::set_state(int p_state) {
	state = p_state;
	state_time = 0.0f;
}

void DogFetch::step(float p_delta) {
	state_time += p_delta;
	if (!is_inside_tree() || !get_tree()->get_root()) {
		return;
	}
	// Both references are refreshed before anything below reads them, and either may still be
	// empty: the ground then counts as 0 and the dog becomes its own goal.
	keep_neighbour(player, this, "Player", Lookup::FROM_ROOT);
	keep_neighbour(terrain, this, "Terrain", Lookup::FROM_ROOT);

	const Vector3 origin = get_global_position();
	// Saved before the switch overwrites dog_vel, so the wag follows the speed of the frame
	// before.
	const float previous_speed = dog_vel.length();
	const Vector3 dog_world(origin.x + dog_pos.x, 0, origin.z + dog_pos.z);
	auto run_toward = [&](const Vector3 &p_target, float p_speed) {
		// The dog's model looks along +z, which is why the yaw is atan2(x, z): 0 towards +z and a
		// quarter turn towards +x.
		const Vector3 direction = Vector3(p_target.x - dog_world.x, 0, p_target.z - dog_world.z).normalized();
		dog_vel = p_speed * direction;
		dog_pos += dog_vel * p_delta;
		dog_yaw = std::atan2(direction.x, direction.z);
	};

	switch (state) {
		case BALL_FLYING: {
			ball_vel.y -= GRAVITY * p_delta;
			ball_pos += ball_vel * p_delta;
			const float ground = ground_at(ball_pos.x, ball_pos.z) + BALL_REST;
			// Landing is a dead stop: the ball is lifted to its resting height, so a long frame
			// cannot leave it below the ground.
			if (ground >= ball_pos.y) {
				ball_vel = Vector3();
				ball_pos.y = ground;
				set_state(RUNNING_TO_BALL);
			} else if (state_time > FLIGHT_LIMIT) {
				// Caught on something high: the dog fetches it from below.
				set_state(RUNNING_TO_BALL);
			}
			if (ball_node) {
				ball_node->set_global_position(ball_pos);
			}
		} break;
		case RUNNING_TO_BALL: {
			if (horizontal_distance(dog_world, ball_pos) < PICK_UP_RANGE) {
				if (ball_node) {
					// While carried the ball is merely hidden; ball_pos keeps the pick-up spot
					// until the drop.
					ball_node->set_visible(false);
				}
				set_state(CARRYING_BACK);
			} else {
				run_toward(ball_pos, RUN_SPEED);
			}
		} break;
		case CARRYING_BACK: {
			const Node3D *target = player.get();
			// The goal is read anew each frame, so the dog follows a player who walks off. Without
			// a player the distance is 0 and the dog drops the ball at once.
			const Vector3 goal = target ? target->get_global_position() : dog_world;
			if (horizontal_distance(dog_world, goal) < DROP_RANGE) {
				set_state(DROPPING);
				fetch_count++;
				// The drop offset does not turn with the dog.
				const float x = dog_pos.x + 0.25f;
				const float z = dog_pos.z + 0.25f;
				ball_pos = Vector3(x, ground_at(origin.x + x, origin.z + z) + BALL_REST, z);
				if (ball_node) {
					ball_node->set_visible(true);
					// x and z are offsets and need the origin added, while y is already a world
					// height and must not get it.
					ball_node->set_global_position(Vector3(origin.x + ball_pos.x, ball_pos.y, origin.z + ball_pos.z));
				}
				dog_vel = Vector3();
				if (bark_player && bark_stream.is_valid()) {
					bark_player->set_pitch_scale(1.06f);
					bark_player->play();
				}
			} else {
				run_toward(goal, CARRY_SPEED);
			}
		} break;
		case DROPPING: {
			dog_vel = Vector3();
			if (state_time > DROP_PAUSE) {
				set_state(IDLE);
			}
		} break;
		default: {
			dog_vel = Vector3();
		} break;
	}

	// Sampled after the move, so the height belongs to the dog's new spot.
	dog_pos.y = ground_at(origin.x + dog_pos.x, origin.z + dog_pos.z);
	// The dog stands on the ground where its logic puts it, whatever the height and turn of this node.
	if (dog_node) {
		dog_node->set_global_transform(Transform3D(Basis(Vector3(0, 1, 0), dog_yaw), Vector3(origin.x + dog_pos.x, dog_pos.y, origin.z + dog_pos.z)));
	}
	// The state is the one the switch has just left. At rest the wag is 1.5; at full run it is 3 *
	// 2.4 + 2 = 9.2, and 9.8 when carrying.
	wag = (state == IDLE || state == DROPPING) ? 1.5f : 3.0f * previous_speed + 2.0f;
	if (tail_node) {
		// state_time restarts with each state, so the tail passes through its middle position at
		// every change.
		tail_node->set_rotation(Vector3(0, 0, 0.5f * std::sin(4.0f * wag * state_time)));
	}
}

} // namespace godot
