/*
 * Builds the feeder and its two birds from toon boxes and spheres, then moves each bird round a
 * loop of perched, fleeing, away and returning. Entering the tree starts the chirp synthesis,
 * ready looks up the sky and the player and builds the nodes, and each process frame goes through
 * step. From there step_bird changes a bird's state and fly carries it while in the air. Perches,
 * flight ends and the player's position are compared in the feeder's own space. The running time
 * and the random generator are shared by both birds, so the order of the draws shapes what both of
 * them do.
 */
#include "entities/bird_feeder.h"

#include "kit/clips.h"
#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"

#include <cmath>

namespace godot {

namespace {

const Color POST_WOOD(0.46f, 0.33f, 0.20f);
const Color SNOW(0.92f, 0.95f, 1.0f);
const Color WING(0.34f, 0.25f, 0.16f);

// Stands in for a missing player. At 999 below the origin it is far beyond both the flee and the
// return distance, so the birds stay perched.
const Vector3 NO_PLAYER(0, -999, 0);
constexpr float PECK_LENGTH = 0.42f;
constexpr float WING_REST = 0.15f;

} // namespace

void BirdFeeder::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_bird_count"), &BirdFeeder::get_bird_count);
	ClassDB::bind_method(D_METHOD("get_perched_count"), &BirdFeeder::get_perched_count);
	ClassDB::bind_method(D_METHOD("get_chirp_ready"), &BirdFeeder::get_chirp_ready);
	ClassDB::bind_method(D_METHOD("get_snow_cap_visible"), &BirdFeeder::get_snow_cap_visible);
}

// A bird in the air counts as gone from the tray, including one on its way back.
int BirdFeeder::get_perched_count() const {
	int count = 0;
	for (const FeederBird &bird : birds) {
		count += bird.state == STATE_PERCHED ? 1 : 0;
	}
	return count;
}

// The samples come from a local generator with a fixed seed, so each run gives the same clip and
// touches no feeder state. That lets the job run it and make_chirp call it without a feeder. The
// phase is carried from frame to frame, so the frames have to be worked out in rising order.
ClipSamples BirdFeeder::synth_chirp() {
	std::mt19937 noise(CHIRP_SEED);
	float phase = 0.0f;
	return synth_samples(CHIRP_FRAMES, [&noise, &phase](int64_t p_frame) {
		const float t = clip_time(p_frame);
		// Both draws are taken even while the gate is closed, which keeps the noise of later
		// frames independent of the gaps.
		const float u1 = rand_unit(noise);
		const float u2 = rand_unit(noise);
		float gate = 1.0f;
		// The first note climbs from 3200 Hz to 5000 Hz in 0.07 s. After 0.02 s of silence a
		// second one climbs from 3400 Hz to 4600 Hz and is cut off at 0.2 s.
		float f = 3200.0f + 1800.0f * t / 0.07f;
		if (t >= 0.07f && t < 0.09f) {
			gate = 0.0f;
		} else if (t >= 0.09f) {
			gate = t < 0.2f ? 1.0f : 0.0f;
			f = 3400.0f + (t - 0.09f) * 1200.0f / 0.11f;
		}
		// Adding up the phase keeps the wave continuous while the pitch slides. Taking the sine of
		// frequency times time would bend the pitch away from f.
		phase += static_cast<float>(Math_TAU) * f / static_cast<float>(CLIP_MIX_RATE);
		// The decay runs on across both notes: at 0.09 s the factor is about 0.49, so the second
		// note starts at roughly half strength.
		const float a = gate * std::exp(-8.0f * t) * (1.0f - 0.3f * u1);
		const float v = 0.5f * a * std::sin(phase) + 0.12f * a * (u2 - 0.5f);
		return sample_unit_clamp(v, 9000.0f);
	});
}

Ref<AudioStreamWAV> BirdFeeder::make_chirp() {
	return make_clip_stream(synth_chirp(), false);
}

void BirdFeeder::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				// Entering the tree comes before ready, so the synthesis is already under way when
				// build takes the clip.
				chirp_job.start(&BirdFeeder::synth_chirp);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			sky.set(find_beside_parent<SkyCycle>(this, "SkyCycle"));
			player.set(find_beside_parent<Node3D>(this, "Player"));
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

void BirdFeeder::build() {
	const Ref<Shader> shader = load_toon_shader();
	add_toon_box(this, shader, Vector3(0.09f, 1.3f, 0.09f), Vector3(0, 0.65f, 0), POST_WOOD);
	add_toon_box(this, shader, Vector3(0.46f, 0.04f, 0.32f), Vector3(0, 1.3f, 0), Color(0.60f, 0.45f, 0.28f));
	add_toon_box(this, shader, Vector3(0.5f, 0.02f, 0.02f), Vector3(0, 1.33f, 0.16f), POST_WOOD);
	add_toon_box(this, shader, Vector3(0.5f, 0.02f, 0.02f), Vector3(0, 1.33f, -0.16f), POST_WOOD);
	add_toon_box(this, shader, Vector3(0.56f, 0.05f, 0.05f), Vector3(0, 1.62f, 0), POST_WOOD);
	add_toon_box(this, shader, Vector3(0.012f, 0.2f, 0.012f), Vector3(0.2f, 1.52f, 0), Color(0.34f, 0.24f, 0.13f));
	add_toon_sphere(this, shader, Vector3(0.2f, 1.38f, 0), Color(0.36f, 0.24f, 0.12f), 0.055f);
	snow_cap = add_toon_box(this, shader, Vector3(0.44f, 0.05f, 0.3f), Vector3(0, 1.345f, 0), SNOW);
	snow_cap->set_name("SnowCap");
	snow_cap->hide();

	add_bird(0, Vector3(-0.13f, 1.325f, 0.02f), 9101u, 0.35f);
	add_bird(1, Vector3(0.13f, 1.325f, -0.02f), 9203u, -0.35f);

	chirp = take_clip_stream(chirp_job, &BirdFeeder::synth_chirp, false);
	chirp_voice = add_voice(this, "ChirpVoice", chirp, -16.0f, 18.0f);

	snow_drifts = memnew(Node3D);
	snow_drifts->set_name("SnowDrifts");
	add_child(snow_drifts);
	// The mounds are flattened by their own scale, which leaves the parent's scale free for step
	// to raise and lower them together.
	add_toon_sphere(snow_drifts, shader, Vector3(0.02f, 0.02f, 0.02f), SNOW, 0.3f)->set_scale(Vector3(1.0f, 0.5f, 0.9f));
	add_toon_sphere(snow_drifts, shader, Vector3(-0.26f, 0.02f, 0.14f), SNOW, 0.22f)->set_scale(Vector3(0.9f, 0.45f, 0.8f));
	snow_drifts->hide();
}

// Phase and first peck delay come from a generator seeded for this bird alone, so they don't
// depend on the feeder's shared one. The phase lies between 0 and 6.27, the delay between 0.5 s
// and 2.49 s.
void BirdFeeder::add_bird(int p_index, const Vector3 &p_perch, uint32_t p_seed, float p_yaw) {
	const Ref<Shader> shader = load_toon_shader();
	FeederBird bird;
	std::mt19937 draws(p_seed);
	bird.phase = static_cast<float>(rand_mod(draws, 628)) * 0.01f;
	bird.timer = static_cast<float>(rand_mod(draws, 200)) * 0.01f + 0.5f;
	bird.perch = p_perch;

	Node3D *root = memnew(Node3D);
	root->set_name(String("Bird") + String::num_int64(p_index));
	root->set_position(p_perch);
	root->set_rotation(Vector3(0, p_yaw, 0));
	add_child(root);
	add_toon_sphere(root, shader, Vector3(0, 0.062f, 0), Color(0.42f, 0.31f, 0.21f), 0.062f)->set_scale(Vector3(1.0f, 0.92f, 1.18f));
	add_toon_sphere(root, shader, Vector3(0, 0.058f, 0.045f), Color(0.86f, 0.76f, 0.58f), 0.04f);

	Node3D *head = memnew(Node3D);
	head->set_name("Head");
	head->set_position(Vector3(0, 0.105f, 0.048f));
	root->add_child(head);
	add_toon_sphere(head, shader, Vector3(), Color(0.36f, 0.27f, 0.18f), 0.042f);
	add_toon_box(head, shader, Vector3(0.022f, 0.016f, 0.045f), Vector3(0, -0.004f, 0.055f), Color(0.86f, 0.58f, 0.20f));
	add_toon_sphere(head, shader, Vector3(0, 0.028f, 0.01f), Color(0.18f, 0.16f, 0.14f), 0.018f);
	add_toon_sphere(head, shader, Vector3(0.026f, 0.012f, 0.03f), Color(0.05f, 0.05f, 0.05f), 0.007f);
	add_toon_sphere(head, shader, Vector3(-0.026f, 0.012f, 0.03f), Color(0.05f, 0.05f, 0.05f), 0.007f);

	Node3D *wings[2] = {};
	for (int side = 0; side < 2; side++) {
		// The first wing sits on the -x side and becomes wing_a. The poses set in step_bird and
		// fly rely on this, giving wing_a the negative angle and wing_b the positive one.
		const float sign = side == 0 ? -1.0f : 1.0f;
		wings[side] = memnew(Node3D);
		wings[side]->set_position(Vector3(0.055f * sign, 0.07f, 0));
		wings[side]->set_rotation(Vector3(0, 0, WING_REST * sign));
		root->add_child(wings[side]);
		add_toon_box(wings[side], shader, Vector3(0.018f, 0.045f, 0.085f), Vector3(), WING);
	}
	add_toon_box(root, shader, Vector3(0.04f, 0.015f, 0.1f), Vector3(0, 0.045f, -0.1f), Color(0.30f, 0.22f, 0.15f));

	bird.node.set(root);
	bird.head.set(head);
	bird.wing_a.set(wings[0]);
	bird.wing_b.set(wings[1]);
	birds.push_back(bird);
}

void BirdFeeder::step(float p_delta) {
	time += p_delta;

	const SkyCycle *cycle = sky.get();
	const float snow = cycle ? cycle->snow_amount : 0.0f;
	if (snow_cap) {
		snow_cap->set_visible(snow > 0.35f);
	}
	if (snow_drifts) {
		snow_drifts->set_visible(snow > 0.2f);
		// The drifts keep 0.35 of their height at no snow and reach full height at 1. Snow of 0.5
		// gives 0.35 + 0.325 = 0.675.
		const float h = snow < 0.0f ? 0.35f : 0.35f + 0.65f * std::fmin(1.0f, snow);
		snow_drifts->set_scale(Vector3(1, h, 1));
	}

	const Node3D *player_node = player.get();
	const Vector3 player_world = player_node ? player_node->get_global_position() : NO_PLAYER;
	// Perches are stored in local coordinates, so the player is brought into the same space before
	// any distance is taken.
	const Vector3 player_here = get_global_transform().affine_inverse().xform(player_world);

	for (FeederBird &bird : birds) {
		if (Node3D *node = bird.node.get()) {
			step_bird(bird, node, player_here, p_delta);
		}
	}

	chirp_timer -= p_delta;
	if (chirp_timer <= 0.0f) {
		// The next turn comes 5.5 s to 12.49 s later. It is set before looking for a singer, so
		// with no bird perched the turn passes in silence.
		chirp_timer = static_cast<float>(rand_mod(rng, 700)) * 0.01f + 5.5f;
		for (const FeederBird &bird : birds) {
			if (bird.state != STATE_PERCHED) {
				continue;
			}
			if (chirp_voice && chirp.is_valid()) {
				chirp_voice->set_position(bird.perch + Vector3(0, 0.2f, 0));
				chirp_voice->set_pitch_scale(0.95f + static_cast<float>(rand_mod(rng, 100)) * 0.0018f);
				chirp_voice->set_volume_db(-16.0f);
				chirp_voice->play();
			}
			// One chirp per turn is enough: the first perched bird in the list sings, which is
			// bird 0 when both are at home.
			break;
		}
	}
}

void BirdFeeder::step_bird(FeederBird &r_bird, Node3D *p_node, const Vector3 &p_player, float p_delta) {
	// Measured from the perch and not from the bird, so a bird far off still judges whether its
	// place on the tray is clear.
	const float distance = r_bird.perch.distance_to(p_player);
	Node3D *wing_a = r_bird.wing_a.get();
	Node3D *wing_b = r_bird.wing_b.get();

	switch (r_bird.state) {
		case STATE_PERCHED: {
			// Fleeing starts inside 4.0 but returning needs more than 5.5, and this gap keeps a
			// player at the edge from sending the bird back and forth.
			if (distance < FLEE_DISTANCE) {
				r_bird.state = STATE_FLEEING;
				r_bird.flight_time = 0.0f;
				r_bird.flight_from = r_bird.perch;
				Vector3 away(r_bird.perch.x - p_player.x, 0, r_bird.perch.z - p_player.z);
				// A player almost straight above or below the perch, less than 0.1 away on the
				// flat, gives no usable direction, so the bird leaves along +x.
				if (away.length_squared() < 0.01f) {
					away = Vector3(1, 0, 0);
				}
				r_bird.flight_to = r_bird.perch + 9.0f * away.normalized() + Vector3(0, 4.5f, 0);
				return;
			}
			r_bird.timer -= p_delta;
			if (r_bird.timer <= 0.0f) {
				r_bird.peck_time = PECK_LENGTH;
				r_bird.timer = static_cast<float>(rand_mod(rng, 260)) * 0.012f + 1.6f;
			}
			float nod = 0.0f;
			if (r_bird.peck_time > 0.0f) {
				r_bird.peck_time -= p_delta;
				// k runs from 0 to 1 over the peck. With 0.21 s left it is 0.5 and the nod peaks
				// at 0.9 rad. The clamps cover the last frame, when peck_time drops below zero.
				const float k = std::fmax(0.0f, 1.0f - r_bird.peck_time / PECK_LENGTH);
				nod = 0.9f * std::sin(static_cast<float>(Math_PI) * std::fmin(1.0f, k));
			}
			if (Node3D *head = r_bird.head.get()) {
				Vector3 turn = head->get_rotation();
				// The easing also runs between pecks, with a nod of 0, and so brings the head back
				// up.
				turn.x = ease_exp(turn.x, nod, 14.0f, p_delta);
				head->set_rotation(turn);
			}
			p_node->set_position(r_bird.perch + Vector3(0, 0.008f * std::sin(3.1f * time + r_bird.phase), 0));
			if (wing_a && wing_b) {
				wing_a->set_rotation(Vector3(0, 0, -WING_REST));
				wing_b->set_rotation(Vector3(0, 0, WING_REST));
			}
		} break;
		case STATE_FLEEING: {
			if (fly(r_bird, p_node, 1.1f, 1.4f, p_delta)) {
				p_node->hide();
				r_bird.state = STATE_AWAY;
				r_bird.timer = static_cast<float>(rand_mod(rng, 500)) * 0.01f + 4.0f;
			}
		} break;
		case STATE_AWAY: {
			r_bird.timer -= p_delta;
			// The timer keeps running down while the player lingers, so a bird that has waited
			// long enough sets off as soon as the distance allows.
			if (r_bird.timer <= 0.0f && distance > RETURN_DISTANCE) {
				r_bird.state = STATE_RETURNING;
				r_bird.flight_time = 0.0f;
				const float oz = static_cast<float>(rand_mod(rng, 200)) * 0.03f - 3.0f;
				const float ox = static_cast<float>(rand_mod(rng, 200)) * 0.03f - 3.0f;
				r_bird.flight_from = Vector3(r_bird.perch.x + ox, r_bird.perch.y + 3.2f, r_bird.perch.z + oz);
				r_bird.flight_to = r_bird.perch + Vector3(0, 0.008f, 0);
				p_node->show();
				// The node still stands where it fled to, so it is moved to the start of the glide
				// in the same frame as it is shown.
				p_node->set_position(r_bird.flight_from);
			}
		} break;
		case STATE_RETURNING: {
			if (fly(r_bird, p_node, 1.2f, 0.9f, p_delta)) {
				r_bird.state = STATE_PERCHED;
				p_node->set_rotation(Vector3(0, r_bird.phase > 3.0f ? 0.35f : -0.35f, 0));
				r_bird.timer = 0.6f;
			}
		} break;
		default:
			break;
	}
}

// Callers set flight_from and flight_to and zero flight_time before the first call. The arc is a
// half sine, zero at both ends, so the bird lands exactly on flight_to. Halfway through a flight
// away it is 2.25 + 1.4 = 3.65 above the perch.
bool BirdFeeder::fly(FeederBird &r_bird, Node3D *p_node, float p_duration, float p_arc, float p_delta) {
	r_bird.flight_time += p_delta;
	const float k = std::fmin(1.0f, r_bird.flight_time / p_duration);
	const Vector3 path = r_bird.flight_to - r_bird.flight_from;
	p_node->set_position(r_bird.flight_from + path * k + Vector3(0, p_arc * std::sin(static_cast<float>(Math_PI) * k), 0));
	// The beak points along +z, so the angle is taken from x over z, which turns +z towards the
	// flat direction of travel.
	p_node->set_rotation(Vector3(0, std::atan2(path.x, path.z), 0));
	Node3D *wing_a = r_bird.wing_a.get();
	Node3D *wing_b = r_bird.wing_b.get();
	if (wing_a && wing_b) {
		const float w = 0.9f * std::sin(26.0f * time);
		wing_a->set_rotation(Vector3(0, 0, -0.4f - w));
		wing_b->set_rotation(Vector3(0, 0, 0.4f + w));
	}
	return k >= 1.0f;
}

} // namespace godot
