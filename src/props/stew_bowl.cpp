/*
 * Runs a cycle of taking, carrying and drinking around two shared values: bowls_left, the bowls
 * still standing, and holding, whether one is in hand. interact switches between taking and
 * drinking, while step runs each frame to carry the held bowl, spill it or time a refill. The sip
 * sound is started as a job on entering the tree and collected in build once the node is ready.
 * The nodes stay null until build has run, so the methods that touch them test for null first.
 */
#include "props/stew_bowl.h"

#include "entities/player/player.h"
#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"

#include <godot_cpp/classes/standard_material3d.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace godot {

namespace {

const Color BOWL(0.62f, 0.46f, 0.27f);
const Color SOUP(0.78f, 0.42f, 0.12f);

// A bowl with its own toon material under p_parent.
void add_bowl_mesh(Node *p_parent, const Ref<Shader> &p_shader) {
	add_toon_mesh(p_parent, make_cylinder_mesh(0.155f, 0.095f, 0.06f, 14, 1), p_shader, BOWL, Vector3(), Vector3(), Vector3(1, 1, 1), 0.2f);
}

void add_soup(Node *p_parent, int p_rings) {
	Ref<StandardMaterial3D> stew;
	stew.instantiate();
	stew->set_albedo(SOUP);
	stew->set_roughness(0.35f);
	const Ref<CylinderMesh> disc = make_cylinder_mesh(0.13f, 0.13f, 0.012f, 14, p_rings);
	disc->set_material(stew);
	MeshInstance3D *soup = memnew(MeshInstance3D);
	soup->set_mesh(disc);
	soup->set_position(Vector3(0, 0.03f, 0));
	p_parent->add_child(soup);
}

CPUParticles3D *add_steam(Node *p_parent, const char *p_name, const Ref<Mesh> &p_puff, int p_amount, double p_lifetime, float p_spread, const Vector3 &p_gravity, float p_speed_min, float p_speed_max) {
	CPUParticles3D *steam = memnew(CPUParticles3D);
	steam->set_name(p_name);
	steam->set_mesh(p_puff);
	steam->set_amount(p_amount);
	steam->set_lifetime(p_lifetime);
	steam->set_direction(Vector3(0, 1, 0));
	steam->set_spread(p_spread);
	steam->set_gravity(p_gravity);
	steam->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, p_speed_min);
	steam->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, p_speed_max);
	steam->set_emitting(false);
	p_parent->add_child(steam);
	return steam;
}

} // namespace

void StewBowl::_bind_methods() {
	bind_interactable_operations<StewBowl>();
	ClassDB::bind_method(D_METHOD("get_bowls_left"), &StewBowl::get_bowls_left);
	ClassDB::bind_method(D_METHOD("set_bowls_left", "n"), &StewBowl::set_bowls_left);
	ClassDB::bind_method(D_METHOD("get_holding"), &StewBowl::get_holding);
	ClassDB::bind_method(D_METHOD("get_held_visible"), &StewBowl::get_held_visible);
	ClassDB::bind_method(D_METHOD("get_sip_ready"), &StewBowl::get_sip_ready);
}

String StewBowl::get_prompt() const {
	if (holding) {
		return String::utf8("按 E 喝掉热汤");
	}
	return String::utf8(bowls_left > 0 ? "按 E 盛一碗热汤" : "按 E 看看空碗");
}

Vector3 StewBowl::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.55f, 0);
}

ClipSamples StewBowl::synth_sip() {
	std::mt19937 noise(SIP_SEED);
	float phase = 0.0f;
	float murmur = 0.0f;
	// phase and murmur carry over from one frame to the next, so the frames must be worked out in
	// rising order. Summing the phase lets the pitch slide smoothly from 190 Hz to 120 Hz over
	// 0.35 s.
	return synth_samples(SIP_FRAMES, [&](int64_t p_frame) {
		const float t = clip_time(p_frame);
		// A 0.01 s rise avoids a click at the start, then the decay takes over: at 0.1 s it is
		// down to about 0.41.
		const float envelope = std::fmin(t / 0.01f, 1.0f) * std::exp(-9.0f * t);
		phase += static_cast<float>(Math_TAU) * (190.0f - 70.0f * t / 0.35f) / static_cast<float>(CLIP_MIX_RATE);
		murmur += 0.1f * ((rand_unit(noise) - 0.5f) - murmur);
		return sample_unit_clamp((0.8f * std::sin(phase) + 1.2f * murmur) * envelope, 9000.0f);
	});
}

Ref<AudioStreamWAV> StewBowl::make_sip() {
	return make_clip_stream(synth_sip(), false);
}

void StewBowl::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				sip_job.start(&StewBowl::synth_sip);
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

void StewBowl::build() {
	const Ref<Shader> shader = load_toon_shader();
	add_toon_box(this, shader, Vector3(0.1f, 0.36f, 0.1f), Vector3(0, 0.18f, 0), Color(0.44f, 0.31f, 0.18f));
	add_toon_box(this, shader, Vector3(0.46f, 0.05f, 0.46f), Vector3(0, 0.38f, 0), Color(0.54f, 0.39f, 0.23f));
	for (int i = 0; i < STACK; i++) {
		bowls[i] = memnew(Node3D);
		bowls[i]->set_name(String("Bowl") + String::num_int64(i));
		// Bowls are 0.06 high but 0.048 apart, so neighbours overlap by 0.012 and look nested:
		// heights 0.42, 0.468 and 0.516.
		bowls[i]->set_position(Vector3(0, 0.42f + 0.048f * static_cast<float>(i), 0));
		add_child(bowls[i]);
		add_bowl_mesh(bowls[i], shader);
	}
	add_soup(bowls[STACK - 1], 1);

	held_bowl = memnew(Node3D);
	held_bowl->set_name("HeldBowl");
	held_bowl->hide();
	add_child(held_bowl);
	add_bowl_mesh(held_bowl, shader);
	// Four rings is the engine's default for a cylinder.
	add_soup(held_bowl, 4);

	const Ref<SphereMesh> puff = make_sphere_mesh(0.035f, 0.07f, 6, 3);
	puff->set_material(make_fade_material(Color(0.92f, 0.94f, 0.93f, 0.16f)));
	held_steam = add_steam(held_bowl, "HeldSteam", puff, 10, 1.6, 16.0f, Vector3(0.02f, 0.1f, 0), 0.08f, 0.18f);
	held_steam->set_position(Vector3(0, 0.06f, 0));
	held_steam->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	held_steam->set_emission_sphere_radius(0.07f);
	// This puff hangs from the stand, not from held_bowl: drinking hides the held bowl first, and
	// a child of it would be hidden too.
	sip_puff = add_steam(this, "SipPuff", puff, 8, 0.9, 32.0f, Vector3(0, 0.12f, 0), 0.1f, 0.24f);
	sip_puff->set_one_shot(true);

	sip_stream = take_clip_stream(sip_job, &StewBowl::synth_sip, false);
	sip_voice = add_voice(this, "SipVoice", sip_stream, -9.0f, 10.0f);
	// A count set before the bowls existed changed the number alone; this brings the new nodes
	// into line with it.
	show_stack();
}

void StewBowl::show_stack() {
	for (int i = 0; i < STACK; i++) {
		if (bowls[i]) {
			bowls[i]->set_visible(i < bowls_left);
		}
	}
}

// Clears the carried state without touching bowls_left. Callers settle the count: drinking leaves
// the bowl used up, a spill gives it back and set_bowls_left overwrites it.
void StewBowl::put_down_held() {
	holding = false;
	if (held_bowl) {
		held_bowl->hide();
	}
	if (held_steam) {
		held_steam->set_emitting(false);
	}
}

void StewBowl::hint(const char *p_text, float p_seconds) const {
	flash_hint(this, String::utf8(p_text), p_seconds, Lookup::SIBLING);
}

void StewBowl::set_bowls_left(int64_t p_count) {
	put_down_held();
	bowls_left = static_cast<int>(std::clamp<int64_t>(p_count, 0, STACK));
	show_stack();
}

void StewBowl::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	if (holding) {
		put_down_held();
		if (sip_puff) {
			sip_puff->restart();
		}
		if (sip_voice && sip_stream.is_valid()) {
			sip_voice->set_global_position(get_global_position());
			// The fraction of 7 * clock stands in for a random number and gives a pitch from 0.95
			// up to 1.0: clock 1.25 gives 8.75, so 0.9875.
			sip_voice->set_pitch_scale(0.95f + 0.05f * (7.0f * clock - std::floor(7.0f * clock)));
			sip_voice->play(0.0f);
		}
		hint("热汤下肚 · 从胃里暖到指尖", 3.2f);
		call_if_present(find_sibling<Node>(this, "GameDirector"), "on_soup_drunk");
		return;
	}
	if (bowls_left <= 0) {
		hint("碗空了 · 锅边过一会儿会再补满", 2.6f);
		return;
	}
	// Lowering the count first makes it the index of the top bowl: with 3 left it becomes 2 and
	// bowls[2] is hidden.
	bowls_left--;
	if (bowls[bowls_left]) {
		bowls[bowls_left]->hide();
	}
	holding = true;
	refill_timer = 0.0f;
	if (held_bowl) {
		held_bowl->show();
	}
	if (held_steam) {
		held_steam->restart();
		held_steam->set_emitting(true);
	}
	hint("端稳一碗热汤 · 再按 E 喝掉", 3.0f);
}

void StewBowl::step(float p_delta) {
	clock += p_delta;
	const Node3D *carrier = keep_neighbour(player, this, "Player", Lookup::SIBLING);

	// The timer runs only with empty hands and a stack that isn't full. Taking a bowl sets it to
	// zero, so the wait begins once that bowl is drunk or spilled.
	if (!holding) {
		if (bowls_left == STACK) {
			return;
		}
		refill_timer += p_delta;
		if (refill_timer > REFILL_TIME) {
			refill_timer = 0.0f;
			bowls_left = STACK;
			show_stack();
		}
		return;
	}
	if (!carrier) {
		return;
	}
	const Vector3 at = carrier->get_global_position();
	if (held_bowl) {
		float fx = 0.0f;
		float fz = 1.0f;
		if (const Player *body = Object::cast_to<Player>(carrier)) {
			// A facing shorter than 0.1 gives no steady direction, so +z is used instead; a NaN
			// facing fails this test too.
			if (body->facing.x * body->facing.x + body->facing.z * body->facing.z >= 0.01f) {
				fx = body->facing.x;
				fz = body->facing.z;
			}
		}
		Vector3 ahead(fx, 0, fz);
		const float length = ahead.length();
		// Scaling to length 0.52 keeps the bowl at one distance whatever the facing's length: (0,
		// 0, 2) becomes (0, 0, 0.52). An infinite length gives no offset.
		ahead = length > 0.0f && std::isfinite(length) ? ahead * (0.52f / length) : Vector3();
		held_bowl->set_global_position(at + ahead + Vector3(0, 1.06f + 0.012f * std::sin(3.4f * clock), 0));
	}
	if (at.distance_to(get_global_position()) > SPILL_DISTANCE) {
		put_down_held();
		// The reverse of taking: with 2 left, bowls[2] is shown and the count becomes 3. The test
		// keeps the index inside the array.
		if (bowls_left <= STACK - 1) {
			if (bowls[bowls_left]) {
				bowls[bowls_left]->show();
			}
			bowls_left++;
		}
		hint("走太急，汤洒了……", 2.4f);
	}
}

} // namespace godot
