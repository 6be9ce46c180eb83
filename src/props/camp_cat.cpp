/*
 * Runs a camp cat that wanders between its home spot, a shelter by the bench and the side of a
 * seated player. Ready finds the neighbours, fixes the home and shelter points, then builds the
 * body, purr and hearts. Each frame, process_frame chooses a target, glides towards it, leaves paw
 * prints and derives pose and purr from a few eased values: curl_mix, purr_mix and the pet_time
 * countdown. interact only restarts that countdown and the effects, and the next frames do the
 * rest. Missing neighbours are tolerated: the matching behaviour simply drops out.
 */
#include "props/camp_cat.h"

#include "entities/player/player.h"
#include "kit/clips.h"
#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/footprint_manager.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>
#include <limits>

namespace godot {

namespace {

const Color CAMP_CAT_FUR(0.85f, 0.5f, 0.22f);
const Color CAMP_CAT_LIGHT_FUR(0.95f, 0.7f, 0.42f);
const Color CAMP_CAT_CREAM(0.96f, 0.9f, 0.78f);
const Color STRIPE(0.55f, 0.28f, 0.1f);
const Color PINK(0.92f, 0.62f, 0.62f);
const Color CAMP_CAT_EYE(0.12f, 0.08f, 0.05f);
// The cat faces the campfire.
constexpr float FACE_X = -8.6f;
constexpr float FACE_Z = -13.5f;
constexpr float CAMP_CAT_TWO_PI = 6.28318530718f;

float horizontal_distance_squared(const Vector3 &p_a, const Vector3 &p_b) {
	const float dx = p_a.x - p_b.x;
	const float dz = p_a.z - p_b.z;
	return dx * dx + dz * dz;
}

} // namespace

void CampCat::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				purr_job.start(&CampCat::synth_purr);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// Siblings are found through the parent; without one the references stay empty and the
			// cat keeps to its starting place.
			const bool has_parent = get_parent() != nullptr;
			if (has_parent) {
				terrain.set(find_terrain(this, Lookup::SIBLING, true));
				sky.set(find_neighbour<SkyCycle>(this, "SkyCycle", Lookup::SIBLING));
				player.set(find_neighbour<Node3D>(this, "Player", Lookup::SIBLING));
			}
			const TerrainBuilder *ground = terrain.get();
			home_pos = get_global_position();
			if (ground) {
				home_pos.y = ground->height_at(home_pos.x, home_pos.z) + 0.01f;
			}
			// Without a bench, bad weather sends the cat to its home spot.
			shelter_pos = home_pos;
			if (const Node3D *bench = has_parent ? find_neighbour<Node3D>(this, "Bench", Lookup::SIBLING) : nullptr) {
				const Vector3 b = bench->get_global_position();
				// The height taken from the bench is only a fallback and gives way to the
				// terrain's when there is one.
				shelter_pos = Vector3(b.x + 0.15f, b.y + 0.02f, b.z + 0.55f);
				if (ground) {
					shelter_pos.y = ground->height_at(shelter_pos.x, shelter_pos.z) + 0.01f;
				}
			}
			// Has to come before build, which reads the global position to work out the direction
			// to the fire.
			set_global_position(home_pos);
			add_to_group("interactables");
			build();
			build_purr();
			build_hearts();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void CampCat::build() {
	const Ref<Shader> shader = load_toon_shader();
	const Vector3 at = get_global_position();
	const float fx = FACE_X - at.x;
	const float fz = FACE_Z - at.z;
	// On the fire's own spot there is no direction to face, so the rotation is left alone. The
	// head lies towards +z, hence atan2 with x first.
	if (fx * fx + fz * fz > 0.001f) {
		set_rotation(Vector3(0, std::atan2(fx, fz), 0));
	}

	body = add_pivot(this, "Body", Vector3());
	add_toon_mesh(body, make_sphere_mesh(0.2f, 0.4f, 14, 8), shader, CAMP_CAT_FUR, Vector3(0, 0.15f, 0), Vector3(), Vector3(1.35f, 0.78f, 0.9f), 0.4f);
	for (int i = 0; i < 3; i++) {
		add_toon_box(body, shader, Vector3(0.3f, 0.012f, 0.032f), Vector3(-0.06f + 0.1f * static_cast<float>(i), 0.275f, 0), STRIPE);
	}
	add_toon_sphere(body, shader, Vector3(0, 0.13f, 0.21f), CAMP_CAT_CREAM, 0.1f);

	head = add_pivot(body, "Head", Vector3(0, 0.2f, 0.27f));
	add_toon_sphere(head, shader, Vector3(), CAMP_CAT_FUR, 0.125f);
	add_toon_sphere(head, shader, Vector3(0, -0.015f, 0.07f), CAMP_CAT_CREAM, 0.075f);
	add_toon_box(head, shader, Vector3(0.055f, 0.008f, 0.008f), Vector3(-0.045f, 0.02f, 0.105f), CAMP_CAT_EYE, Vector3(0, 0, 0.08f));
	add_toon_box(head, shader, Vector3(0.055f, 0.008f, 0.008f), Vector3(0.045f, 0.02f, 0.105f), CAMP_CAT_EYE, Vector3(0, 0, -0.08f));
	add_toon_mesh(head, make_sphere_mesh(0.012f, 0.024f, 6, 4), shader, PINK, Vector3(0, -0.01f, 0.145f), Vector3(), Vector3(1, 1, 1), 0.2f);
	const Ref<CylinderMesh> ear = make_cylinder_mesh(0.0f, 0.045f, 0.09f, 5, 1);
	ear_left = add_toon_mesh(head, ear, shader, CAMP_CAT_LIGHT_FUR, Vector3(-0.07f, 0.1f, 0.02f), Vector3(0, 0, 0.26f), Vector3(1, 1, 1), 0.3f);
	ear_right = add_toon_mesh(head, ear, shader, CAMP_CAT_LIGHT_FUR, Vector3(0.07f, 0.1f, 0.02f), Vector3(0, 0, -0.26f), Vector3(1, 1, 1), 0.3f);

	add_toon_box(body, shader, Vector3(0.06f, 0.045f, 0.14f), Vector3(-0.11f, 0.035f, 0.19f), CAMP_CAT_CREAM);
	add_toon_box(body, shader, Vector3(0.06f, 0.045f, 0.14f), Vector3(0.11f, 0.035f, 0.19f), CAMP_CAT_CREAM);

	// The pivot sits at the rump, and the segments trail off sideways and back from it, so turning
	// the pivot sways the whole tail.
	tail = add_pivot(body, "Tail", Vector3(0, 0.12f, -0.2f));
	const Ref<SphereMesh> segment = make_sphere_mesh(0.045f, 0.09f, 8, 5);
	for (int i = 0; i < 3; i++) {
		const float k = static_cast<float>(i);
		add_toon_mesh(tail, segment, shader, CAMP_CAT_FUR, Vector3(0.1f + 0.09f * k, 0.02f - 0.008f * k, -0.07f - 0.06f * k), Vector3(), Vector3(1, 0.9f, 1.5f));
	}
}

void CampCat::build_purr() {
	purr_stream = take_clip_stream(purr_job, &CampCat::synth_purr, true);
	purr_player = add_voice(this, "Purr", purr_stream, -30.0f, 9.0f);
}

// Adds a low tone and softened noise, lets them swell once a second, and fades both ends. The
// noise depends only on the sample index, so every run gives the same clip.
ClipSamples CampCat::synth_purr() {
	float smooth = 0.0f;
	ClipSamples data = make_clip_samples(PURR_FRAMES);
	for (int i = 0; i < PURR_FRAMES; i++) {
		const float t = clip_time(i);
		// Moving only 6% of the way to each new noise value filters out the hiss and leaves a soft
		// rumble.
		smooth += (index_noise(static_cast<uint32_t>(i)) - smooth) * 0.06f;
		const float tone = 0.5f * std::sin(CAMP_CAT_TWO_PI * 27.5f * t) + 0.25f * std::sin(CAMP_CAT_TWO_PI * 55.0f * t);
		// Swings between 0.1 and 1, so the purr breathes without falling quite silent.
		const float swell = 0.55f + 0.45f * std::sin(CAMP_CAT_TWO_PI * t);
		float v = (tone * swell * 0.6f + 0.25f * smooth) * 0.55f;
		// Ramps at both ends bring the clip to near zero, so a repeat joins without a click. The
		// limits are tied to PURR_FRAMES: with 44100 frames, i = 43001 gives 1099/1100, just under
		// full level. Change them together.
		if (i < 1100) {
			v *= static_cast<float>(i) / 1100.0f;
		} else if (i > 43000) {
			v *= static_cast<float>(PURR_FRAMES - i) / 1100.0f;
		}
		set_clip_sample(data, i, sample_scaled_clamp(v, 9000.0f));
	}
	return data;
}

Ref<AudioStreamWAV> CampCat::make_purr_stream() {
	return make_clip_stream(synth_purr(), true);
}

void CampCat::build_hearts() {
	Ref<StandardMaterial3D> glow;
	glow.instantiate();
	glow->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	glow->set_albedo(Color(1, 0.55f, 0.62f, 0.9f));
	glow->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
	glow->set_emission(Color(1, 0.42f, 0.52f));
	glow->set_emission_energy_multiplier(1.2f);
	glow->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	const Ref<SphereMesh> heart = make_sphere_mesh(0.045f, 0.07f, 7, 4);
	heart->set_material(glow);
	hearts = add_sphere_emitter(this, { "Hearts", 10, 1.5, 28.0f, Vector3(0.05f, 0.18f, 0.02f), 0.25f, 0.55f, 0.6f, 1.3f, 0.12f, Vector3(0, 0.55f, 0), false }, heart);
	// A restart gives a single burst, which then ends by itself.
	hearts->set_one_shot(true);
	hearts->set_explosiveness_ratio(0.7f);
}

// The player is held as a plain Node3D; if it is absent or of another type, this is false.
bool CampCat::player_seated() const {
	const Player *seated = Object::cast_to<Player>(player.get());
	return seated && seated->is_sitting;
}

// One frame in a fixed order: timers, target, movement, curl and hearts, prints, pose, purr. Later
// steps use the new position n and the curl_mix just updated.
void CampCat::process_frame(float p_delta) {
	time += p_delta;
	if (pet_time > 0.0f) {
		pet_time = std::max(0.0f, pet_time - p_delta);
	}
	const SkyCycle *weather = sky.get();
	const float rain = weather ? weather->rain_amount : 0.0f;
	const bool bad_weather = weather && (rain > 0.42f || weather->snow_amount > 0.7f);

	const Node3D *person = player.get();
	const Vector3 at = get_global_position();
	// Weather decides first, but a seated player nearby overrides it below, even in rain.
	Vector3 target = bad_weather ? shelter_pos : home_pos;
	float rate = 1.7f;
	sitting_beside = false;
	// The range is measured from home, not from the cat, so the cat's own movement cannot switch
	// this on and off.
	if (person && player_seated() && home_pos.distance_to(person->get_global_position()) < BESIDE_RANGE) {
		const Vector3 p = person->get_global_position();
		// Points from the player to the cat, so the cat settles on the side it comes from and does
		// not walk through the player. Closer than 0.1 m that direction means little, and +x is
		// used.
		Vector3 d(at.x - p.x, 0, at.z - p.z);
		if (d.x * d.x + d.z * d.z < 0.01f) {
			d = Vector3(1, 0, 0);
		}
		Vector3 offset = d.normalized() * BESIDE_GAP;
		if (!offset.is_finite()) {
			offset = Vector3();
		}
		target = Vector3(p.x + offset.x, p.y, p.z + offset.z);
		if (const TerrainBuilder *ground = terrain.get()) {
			target.y = ground->height_at(target.x, target.z) + 0.01f;
		}
		sitting_beside = true;
		rate = 1.1f;
	}

	// The share covered depends on elapsed time, so the glide looks the same at different frame
	// rates. At rate 1.7 and 60 frames a second it is about 2.8% of what remains.
	const float f = 1.0f - std::exp(-rate * p_delta);
	const Vector3 n = at + (target - at) * f;
	set_global_position(n);
	const float r = std::sqrt(horizontal_distance_squared(n, target));

	if (sitting_beside && r < 0.38f) {
		curl_mix = ease_exp(curl_mix, 1.0f, 3.2f, p_delta);
		// The flag gives one burst of hearts per visit; it clears when the player gets up or the
		// cat is 0.38 m or more from its place.
		if (!hearts_shown) {
			hearts_shown = true;
			if (hearts) {
				hearts->restart();
			}
		}
	} else {
		hearts_shown = false;
		curl_mix = ease_exp(curl_mix, 0.0f, 3.2f, p_delta);
	}

	// A pair of prints needs 0.2 m of travel since the last pair and more than about 0.06 m still
	// to go, so the slow end of the glide leaves none.
	if (horizontal_distance_squared(last_print_pos, n) > 0.04f && horizontal_distance_squared(n, target) > 0.004f && FootprintManager::instance) {
		last_print_pos = n;
		const float yaw = std::atan2(target.x - n.x, target.z - n.z);
		// The offset lies across the heading. For yaw 0, walking towards +z, the prints fall 0.055
		// to each side in x.
		const float c = 0.055f * std::cos(yaw);
		const float s = 0.055f * std::sin(yaw);
		FootprintManager::instance->spawn_footprint(FootprintManager::TYPE_PAW, Vector3(n.x + c, n.y + 0.01f, n.z - s), yaw, 0.42f, -1);
		FootprintManager::instance->spawn_footprint(FootprintManager::TYPE_PAW, Vector3(n.x - c, n.y + 0.01f, n.z + s), yaw, 0.42f, -1);
	}

	// Infinity stands for no player, so the distance tests below fail without checks of their own.
	const float distance = person ? n.distance_to(person->get_global_position()) : std::numeric_limits<float>::infinity();
	const bool is_near = distance < 3.6f || pet_time > 0.0f;
	if (body) {
		const float wide = 1.0f + 0.1f * curl_mix;
		// The y scale combines breathing of 3.5% with flattening to 74% when fully curled, while
		// the body widens by 10%.
		body->set_scale(Vector3(wide, (1.0f + 0.035f * std::sin(1.35f * time)) * (1.0f - 0.26f * curl_mix), wide));
	}
	if (head) {
		float pitch = pet_time > 0.0f ? -0.5f : (is_near ? -0.38f : 0.0f);
		// A negative pitch lifts the head. Curling adds up to 0.32, so a curled cat with someone
		// near nearly levels out at -0.06.
		pitch += 0.32f * curl_mix;
		// Eases from the node's current rotation, so the node itself holds this state. Anything
		// else that sets the head's x angle will be blended in.
		head->set_rotation(Vector3(ease_exp(head->get_rotation().x, pitch, 5.0f, p_delta), 0.06f * std::sin(0.35f * time), 0));
	}
	if (tail) {
		tail->set_rotation(Vector3(0.06f * std::sin(0.8f * time), 0, 0.55f * curl_mix + 0.18f * std::sin(1.15f * time) + (is_near ? 0.12f : 0.0f)));
	}
	if (ear_left && ear_right) {
		// Opposite signs keep the ears mirrored as they twitch.
		const float twitch = is_near ? 0.1f * std::sin(9.0f * time) : 0.0f;
		ear_left->set_rotation(Vector3(0, 0, 0.18f + twitch));
		ear_right->set_rotation(Vector3(0, 0, -0.18f - twitch));
	}

	// Rain of 0.5 or more silences the purr, even while the cat is petted.
	const bool wants_purr = (distance < 4.2f || pet_time > 0.0f || curl_mix > 0.3f) && rain < 0.5f;
	purr_mix = ease_exp(purr_mix, wants_purr ? 1.0f : 0.0f, 2.5f, p_delta);
	if (!purr_player) {
		// Leaves the whole method, so code that does not need the purr belongs above this point.
		return;
	}
	if (purr_mix > 0.03f) {
		if (!purr_player->is_playing()) {
			purr_player->play();
		}
		// A full purr sits at -20 dB, petting adds 4 and a full curl 3, so the loudest is -13 dB.
		// As purr_mix is eased, the sound fades down before it is stopped.
		purr_player->set_volume_db((pet_time > 0.0f ? 4.0f : 0.0f) + 10.0f * purr_mix - 30.0f + 3.0f * curl_mix);
		purr_playing = true;
	} else {
		if (purr_player->is_playing()) {
			purr_player->stop();
		}
		purr_playing = false;
	}
}

String CampCat::get_prompt() const {
	return String::utf8("按 E 摸摸猫");
}

Vector3 CampCat::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.35f, 0);
}

// Repeated presses reset the countdown to its full length and do not add to it.
void CampCat::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	pet_time = PET_TIME;
	if (hearts) {
		hearts->restart();
	}
	if (purr_player) {
		// Starts the clip over at once; process_frame still has the last word and stops it if
		// purr_mix is 0.03 or less.
		purr_player->play(0.0f);
	}
	// The hint depends on the director: without one the cat still reacts, but no text appears.
	if (Node *director = find_neighbour<Node>(this, "GameDirector", Lookup::SIBLING)) {
		call_if_present(director, "on_cat_petted");
		flash_hint(this, String::utf8("猫咪眯起眼睛 · 呼噜声更响了"), 3.0f, Lookup::SIBLING);
	}
}

float CampCat::get_pet_time() const {
	return pet_time;
}

bool CampCat::get_hearts_emitting() const {
	return hearts && hearts->is_emitting();
}

bool CampCat::get_is_curled() const {
	return curl_mix > 0.5f;
}

float CampCat::get_curl_mix() const {
	return curl_mix;
}

bool CampCat::get_sitting_beside() const {
	return sitting_beside;
}

bool CampCat::get_purr_ready() const {
	return purr_stream.is_valid();
}

// Reports what process_frame last decided, so a purr started by interact may show only after the
// next frame.
bool CampCat::get_purr_playing() const {
	return purr_playing;
}

bool CampCat::get_at_shelter() const {
	// Outside a tree the cat has no global position to compare.
	return is_inside_tree() && shelter_pos.distance_to(get_global_position()) < SHELTER_RADIUS;
}

void CampCat::_bind_methods() {
	bind_interactable_operations<CampCat>();
	ClassDB::bind_method(D_METHOD("get_pet_time"), &CampCat::get_pet_time);
	ClassDB::bind_method(D_METHOD("get_hearts_emitting"), &CampCat::get_hearts_emitting);
	ClassDB::bind_method(D_METHOD("get_is_curled"), &CampCat::get_is_curled);
	ClassDB::bind_method(D_METHOD("get_curl_mix"), &CampCat::get_curl_mix);
	ClassDB::bind_method(D_METHOD("get_sitting_beside"), &CampCat::get_sitting_beside);
	ClassDB::bind_method(D_METHOD("get_purr_ready"), &CampCat::get_purr_ready);
	ClassDB::bind_method(D_METHOD("get_purr_playing"), &CampCat::get_purr_playing);
	ClassDB::bind_method(D_METHOD("get_at_shelter"), &CampCat::get_at_shelter);
}

} // namespace godot
