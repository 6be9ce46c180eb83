/*
 * Scatters dandelions over three patches of ground and lets a walking player kick the puffs off
 * them. Entering the tree starts the synthesis of the puff sound; ready finds terrain, sky and
 * player and then builds plants, emitters and voice. Each process frame, step switches the
 * drifting seeds by night and weather, regrows bare plants and tests the others against the
 * walker. A hit goes to kick, which hides the head and sets off a burst emitter and a voice shared
 * by the whole field. The cooldown it sets holds back further kicks.
 */
#include "entities/dandelion_field.h"

#include "entities/player/player.h"
#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <cmath>

namespace godot {

namespace {

const float PATCHES[3][2] = { { -1.0f, -21.0f }, { 5.5f, -18.5f }, { 12.0f, -10.0f } };
const Color STEM(0.32f, 0.48f, 0.20f);
const Color LEAF(0.36f, 0.52f, 0.22f);
const Color SEED_WHITE(0.97f, 0.97f, 0.92f);
const Color FLOWER_YELLOW(0.98f, 0.84f, 0.28f);
// Stands in for the walker's position when there is no player, far below the ground.
const Vector3 DANDELION_FIELD_NO_PLAYER(0, -999, 0);
constexpr float DARK_NIGHT = 0.35f;

// Gives a multiple of p_step below p_n times p_step. With 628 and 0.01 that is 0 to 6.27, nearly a
// full turn in radians.
float draw(std::mt19937 &p_rng, uint32_t p_n, float p_step) {
	return static_cast<float>(rand_mod(p_rng, p_n)) * p_step;
}

} // namespace

void DandelionField::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_plant_count"), &DandelionField::get_plant_count);
	ClassDB::bind_method(D_METHOD("get_bare_count"), &DandelionField::get_bare_count);
	ClassDB::bind_method(D_METHOD("get_ambient_enabled"), &DandelionField::get_ambient_enabled);
	ClassDB::bind_method(D_METHOD("get_puff_ready"), &DandelionField::get_puff_ready);
}

int DandelionField::get_bare_count() const {
	int count = 0;
	for (const Plant &plant : plants) {
		count += plant.bare ? 1 : 0;
	}
	return count;
}

// The noise depends on the frame index and not on a generator, so the clip is the same each time.
// The filter value low carries over between frames, which have to come in order.
ClipSamples DandelionField::synth_puff() {
	float low = 0.0f;
	return synth_samples(PUFF_FRAMES, [&low](int64_t p_frame) {
		const float t = clip_time(p_frame);
		const float n = index_noise(static_cast<uint32_t>(p_frame));
		// low follows the noise slowly, so n - low keeps the quick part, the hiss, and drops the
		// rumble.
		low += (n - low) * 0.18f;
		// The sound swells over the first 8 ms, which avoids a click, while the decay brings it to
		// about 0.41 by 0.1 s.
		const float e = std::fmin(1.0f, t / 0.008f) * std::exp(-9.0f * t);
		return sample_scaled_clamp(e * (n - low) * 0.6f, 12000.0f);
	});
}

Ref<AudioStreamWAV> DandelionField::make_puff() {
	return make_clip_stream(synth_puff(), false);
}

void DandelionField::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				puff_job.start(&DandelionField::synth_puff);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// The terrain has to be found before build_plants, which reads ground heights and the
			// water level from it.
			terrain.set(find_terrain(this, Lookup::SIBLING, true));
			sky.set(find_sibling<SkyCycle>(this, "SkyCycle"));
			player.set(find_sibling<Node3D>(this, "Player"));
			build_plants();
			build_emitters();
			puff_sound = take_clip_stream(puff_job, &DandelionField::synth_puff, false);
			puff_voice = add_voice(this, "PuffVoice", puff_sound, -16.0f, 16.0f);
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void DandelionField::build_plants() {
	const Ref<Shader> shader = load_toon_shader();
	const TerrainBuilder *ground = terrain.get();
	// Spots too near the water are thrown away and drawn again. The limit on attempts ends the
	// loop even if most of the ground is flooded, and the field then has fewer plants than the
	// target.
	for (int attempt = 0; attempt < MAX_ATTEMPTS && static_cast<int>(plants.size()) < PLANT_TARGET; attempt++) {
		const int patch = static_cast<int>(rand_mod(rng, 3));
		const float angle = draw(rng, 628, 0.01f);
		// The distance is drawn evenly from 0 to about 3.5, so plants stand closer together
		// towards the middle of a patch.
		const float radius = draw(rng, 1000, 0.0035f);
		const float x = PATCHES[patch][0] + std::cos(angle) * radius;
		const float z = PATCHES[patch][1] + std::sin(angle) * radius;
		float y = 0.0f;
		if (ground) {
			y = ground->height_at(x, z);
			// Ground has to rise at least 0.05 above the water. With the water at 1.0, a height of
			// 1.03 is refused and 1.1 is kept. Without terrain, plants stand at height 0.
			if (ground->water_level - y > -0.05f) {
				continue;
			}
		}
		Plant plant;
		plant.phase = draw(rng, 628, 0.01f);
		plant.base_position = Vector3(x, y, z);

		Node3D *node = memnew(Node3D);
		node->set_name(String("Dandelion") + String::num_int64(static_cast<int64_t>(plants.size())));
		add_child(node);
		// A global position needs the node inside the tree, so this follows add_child.
		node->set_global_position(plant.base_position);
		node->set_rotation(Vector3(0, draw(rng, 628, 0.01f), 0));

		add_toon_box(node, shader, Vector3(0.012f, 0.27f, 0.012f), Vector3(0, 0.135f, 0), STEM);
		for (int k = 0; k < 3; k++) {
			// The three leaves stand a third of a turn apart, and the phase turns the whole set
			// differently from plant to plant.
			const float a = static_cast<float>(k) * static_cast<float>(Math_TAU) / 3.0f + plant.phase;
			add_toon_box(node, shader, Vector3(0.1f, 0.012f, 0.035f), Vector3(0.055f * std::cos(a), 0.04f, 0.055f * std::sin(a)), LEAF, Vector3(0, a, 0.28f));
		}
		// Every head gets a mesh of its own because the colour is set on the mesh. With a shared
		// one, the last colour would show on all plants.
		const Ref<SphereMesh> head_mesh = make_sphere_mesh(0.085f, 0.17f, 10, 6);
		MeshInstance3D *head = memnew(MeshInstance3D);
		head->set_name("Puff");
		head->set_mesh(head_mesh);
		head->set_position(Vector3(0, 0.3f, 0));
		node->add_child(head);
		const Color colour = rand_mod(rng, 4) == 0 ? FLOWER_YELLOW : SEED_WHITE;
		head_mesh->set_material(make_toon_material(shader, colour, 0.55f));

		plant.node.set(node);
		plant.puff.set(head);
		plants.push_back(plant);
	}
}

void DandelionField::build_emitters() {
	Ref<StandardMaterial3D> fluff = make_fade_material(Color(1, 1, 0.96f, 0.85f));
	Ref<BoxMesh> seed;
	seed.instantiate();
	seed->set_size(Vector3(0.02f, 0.02f, 0.006f));
	seed->set_material(fluff);

	seed_drift = memnew(CPUParticles3D);
	seed_drift->set_name("SeedDrift");
	seed_drift->set_mesh(seed);
	seed_drift->set_amount(70);
	seed_drift->set_lifetime(7.0);
	seed_drift->set_direction(Vector3(0.7f, 0.15f, 0.25f));
	seed_drift->set_spread(35.0f);
	// The slight upward pull keeps the seeds afloat while the sideways part carries them along.
	seed_drift->set_gravity(Vector3(0.1f, 0.012f, 0.035f));
	seed_drift->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.18f);
	seed_drift->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.45f);
	seed_drift->set_param_min(CPUParticles3D::PARAM_SCALE, 0.6f);
	seed_drift->set_param_max(CPUParticles3D::PARAM_SCALE, 1.3f);
	seed_drift->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	seed_drift->set_emission_box_extents(Vector3(7, 0.8f, 6));
	seed_drift->set_position(Vector3(4, 1, -17));
	add_child(seed_drift);

	seed_burst = memnew(CPUParticles3D);
	seed_burst->set_name("SeedBurst");
	seed_burst->set_mesh(seed);
	seed_burst->set_amount(16);
	seed_burst->set_lifetime(1.8);
	// One shot with emission off keeps the burst idle until kick restarts it. The high
	// explosiveness then lets most seeds go at nearly the same moment.
	seed_burst->set_one_shot(true);
	seed_burst->set_explosiveness_ratio(0.9f);
	seed_burst->set_direction(Vector3(0, 0.8f, 0));
	seed_burst->set_spread(70.0f);
	seed_burst->set_gravity(Vector3(0.08f, 0.03f, 0.03f));
	seed_burst->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.5f);
	seed_burst->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 1.2f);
	seed_burst->set_param_min(CPUParticles3D::PARAM_SCALE, 0.7f);
	seed_burst->set_param_max(CPUParticles3D::PARAM_SCALE, 1.4f);
	seed_burst->set_emitting(false);
	add_child(seed_burst);
}

void DandelionField::step(float p_delta) {
	elapsed += p_delta;

	float night = 0.0f;
	float wet = 0.0f;
	if (const SkyCycle *cycle = sky.get()) {
		night = cycle->get_night_factor();
		// Snow counts for a little less than rain, yet full snow alone gives 0.8, enough to stop
		// both the drift and the kicks.
		wet = std::fmin(std::fmax(cycle->rain_amount + 0.8f * cycle->snow_amount, 0.0f), 1.0f);
	}
	if (seed_drift) {
		const bool drifting = night < DARK_NIGHT && wet < 0.35f;
		if (seed_drift->is_emitting() != drifting) {
			seed_drift->set_emitting(drifting);
		}
	}

	const Node3D *walker = player.get();
	const Vector3 p = walker ? walker->get_global_position() : DANDELION_FIELD_NO_PLAYER;
	float speed = 0.0f;
	if (const Player *body = Object::cast_to<Player>(walker)) {
		const Vector3 v = body->get_velocity();
		// The vertical part is left out, so falling or jumping on the spot doesn't count as
		// walking. Without a Player the speed stays 0.
		speed = Vector2(v.x, v.z).length();
	}

	kick_cooldown -= p_delta;
	if (plants.empty()) {
		return;
	}
	const bool kicks = night < DARK_NIGHT && wet < 0.4f;
	for (Plant &plant : plants) {
		MeshInstance3D *head = plant.puff.get();
		if (!head) {
			continue;
		}
		if (plant.bare) {
			plant.regrow_timer -= p_delta;
			if (plant.regrow_timer <= 0.0f) {
				plant.bare = false;
				plant.fullness = 0.0f;
				head->show();
			}
		} else if (plant.fullness < 1.0f) {
			// A regrown head swells from nothing to full size in about 2.2 s, with a wobble of up
			// to 8 percent on the way.
			plant.fullness = std::fmin(1.0f, plant.fullness + 0.45f * p_delta);
			const float s = (std::sin(2.0f * elapsed + plant.phase) * 0.08f + 1.0f) * plant.fullness;
			head->set_scale(Vector3(s, s, s));
		}
		// kick sets the cooldown that is tested here, so a hit earlier in this loop already holds
		// off the plants after it.
		if (!kicks || plant.bare || kick_cooldown > 0.0f || speed <= KICK_SPEED) {
			continue;
		}
		const Vector3 &base = plant.base_position;
		// Reach is measured on the flat and height separately, so a player passing well above or
		// below a plant doesn't touch it.
		if (Vector2(p.x - base.x, p.z - base.z).length() < KICK_REACH && std::fabs(p.y - base.y) < KICK_HEIGHT) {
			kick(plant, head);
		}
	}
}

void DandelionField::kick(Plant &r_plant, MeshInstance3D *p_head) {
	r_plant.bare = true;
	// The plant stays bare for 12 s to 14.99 s.
	r_plant.regrow_timer = 12.0f + draw(rng, 300, 0.01f);
	p_head->hide();
	if (seed_burst) {
		// The one emitter is moved to the height of this head before it restarts, so the seeds
		// leave from the plant that was hit.
		seed_burst->set_global_position(r_plant.base_position + Vector3(0, 0.3f, 0));
		seed_burst->restart();
	}
	if (puff_voice) {
		puff_voice->set_global_position(r_plant.base_position + Vector3(0, 0.35f, 0));
		// A pitch between 0.92 and about 1.12 keeps repeated kicks from sounding alike.
		puff_voice->set_pitch_scale(0.92f + draw(rng, 100, 0.002f));
		puff_voice->set_volume_db(-16.0f);
		puff_voice->play();
	}
	kick_cooldown = KICK_COOLDOWN;
}

} // namespace godot
