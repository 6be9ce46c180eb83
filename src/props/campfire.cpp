/*
 * Runs a campfire that answers to the weather and lets the player roast a marshmallow over it.
 * Entering the tree starts the synthesis of three sounds; READY then finds the sky, builds the
 * fire and takes the streams. Each frame process_frame() first advances the roast, then blends
 * rain, snow and a short flare into the light, flames, steam, drifts and volumes. interact()
 * switches between starting a roast, which also sets off the flare, and finishing it. The stage of
 * a roast is derived from roast_time alone, so colour, prompt and outcome agree.
 */
#include "props/campfire.h"

#include "kit/clips.h"
#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace godot {

namespace {

// roast_color() blends from this cream to GOLDEN with fixed channel differences, so changing
// either colour means changing the numbers there too.
const Color CAMPFIRE_CREAM(0.97f, 0.94f, 0.86f);
const Color GOLDEN(0.86f, 0.58f, 0.28f);
constexpr float CAMPFIRE_TWO_PI = 6.28318530718f;

// The particle's sphere carrying p_material.
Ref<SphereMesh> particle_mesh(float p_radius, int p_segments, int p_rings, const Ref<Material> &p_material) {
	// A sphere mesh takes its height separately from its radius; twice the radius keeps it round.
	const Ref<SphereMesh> mesh = make_sphere_mesh(p_radius, 2.0f * p_radius, p_segments, p_rings);
	mesh->set_material(p_material);
	return mesh;
}

} // namespace

void Campfire::_bind_methods() {
	bind_interactable_operations<Campfire>();
	ClassDB::bind_method(D_METHOD("get_roast_state"), &Campfire::get_roast_state);
	ClassDB::bind_method(D_METHOD("get_roast_time"), &Campfire::get_roast_time);
	ClassDB::bind_method(D_METHOD("get_roast_stage"), &Campfire::get_roast_stage);
	ClassDB::bind_method(D_METHOD("get_golden_count"), &Campfire::get_golden_count);
	ClassDB::bind_method(D_METHOD("get_burnt_count"), &Campfire::get_burnt_count);
	ClassDB::bind_method(D_METHOD("get_roast_visible"), &Campfire::get_roast_visible);
}

void Campfire::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			// The sounds are started here, ahead of READY, because build() takes their streams.
			if (builds_on_entering(this)) {
				crackle_job.start(&Campfire::synth_crackle);
				hiss_job.start(&Campfire::synth_hiss);
				eat_job.start(&Campfire::synth_eat);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			snap_to_ground(this, Lookup::SIBLING, 0.03f);
			sky.set(find_neighbour<SkyCycle>(this, "SkyCycle", Lookup::SIBLING));
			add_to_group("interactables");
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

// ---- The fire ----------------------------------------------------------------------------------------

void Campfire::build() {
	const Ref<Shader> shader = load_toon_shader();

	// The fixed seed gives the same ring of stones on every run. Angle, radius and size are drawn
	// in that order for each stone, so adding or moving a draw changes the ones after it.
	std::mt19937 rng(747474u);
	for (int i = 0; i < 9; i++) {
		// Stones are about 0.70 rad apart and the jitter stays within 0.15, so they keep their
		// order around the ring.
		const float a = CAMPFIRE_TWO_PI * static_cast<float>(i) / 9.0f + rand_range(rng, 0.0f, 0.15f);
		const float r = rand_range(rng, 0.52f, 0.64f);
		const float s = rand_range(rng, 0.11f, 0.16f);
		const Color stone = i % 2 == 0 ? Color(0.38f, 0.37f, 0.35f) : Color(0.28f, 0.27f, 0.26f);
		add_toon_mesh(this, make_sphere_mesh(s, 0.16f, 7, 4), shader, stone, Vector3(r * std::cos(a), 0.06f, r * std::sin(a)), Vector3(0, a, 0), Vector3(1, 0.65f, 1));
	}
	// Four rings is the engine's default for a cylinder.
	for (int i = 0; i < 4; i++) {
		const Color wood = i % 2 == 0 ? Color(0.36f, 0.23f, 0.12f) : Color(0.52f, 0.36f, 0.2f);
		// The pitch lays the log flat and the yaw turns it by 45° per log. Four logs make a full
		// star because a log looks alike after half a turn. Each lies 2 cm higher than the last so
		// that they do not share one plane.
		add_toon_mesh(this, make_cylinder_mesh(0.055f, 0.065f, 0.85f, 7, 4), shader, wood, Vector3(0, 0.16f + 0.02f * static_cast<float>(i), 0), Vector3(Math_PI / 2.0, static_cast<float>(i) * Math_PI / 4.0, 0));
	}

	Ref<StandardMaterial3D> coals;
	coals.instantiate();
	coals->set_albedo(Color(0.22f, 0.09f, 0.04f));
	coals->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
	coals->set_emission(Color(1, 0.32f, 0.08f));
	coals->set_emission_energy_multiplier(0.9f);
	MeshInstance3D *ember_bed = add_material_mesh(this, make_sphere_mesh(0.24f, 0.12f, 10, 5), coals, Vector3(0, 0.1f, 0));
	ember_bed->set_name("EmberBed");
	ember_bed->set_scale(Vector3(1, 0.55f, 1));

	Ref<StandardMaterial3D> glow = make_fade_material(Color(1, 0.55f, 0.15f, 0.9f));
	glow->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
	// Without this flag the material ignores particle colours, and the colour ramp set below would
	// have no effect.
	glow->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
	flame = add_sphere_emitter(this, { "Flame", 26, 0.85, 14.0f, Vector3(0, 0.35f, 0), 0.32f, 0.62f, 0.7f, 1.6f, 0.14f, Vector3(0, 0.18f, 0), true }, particle_mesh(0.075f, 6, 3, glow));
	flame->set_color_ramp(make_color_ramp({ { 0.0f, Color(1, 0.85f, 0.35f, 1) }, { 0.55f, Color(1, 0.45f, 0.1f, 0.8f) }, { 1.0f, Color(0.5f, 0.12f, 0.03f, 0) } }));

	Ref<StandardMaterial3D> spark = make_fade_material(Color(1, 0.72f, 0.28f, 0.9f));
	// With transparency off the sparks draw solid, and the alpha of 0.9 has no effect.
	spark->set_transparency(BaseMaterial3D::TRANSPARENCY_DISABLED);
	embers = add_sphere_emitter(this, { "Embers", 14, 1.8, 26.0f, Vector3(0, 0.18f, 0), 0.5f, 1.1f, 1.0f, 1.0f, 0.12f, Vector3(0, 0.22f, 0), true }, particle_mesh(0.014f, 5, 3, spark));
	add_sphere_emitter(this, { "Smoke", 10, 2.8, 12.0f, Vector3(0.05f, 0.12f, 0.02f), 0.22f, 0.4f, 0.8f, 1.25f, 0.1f, Vector3(0, 0.45f, 0), true }, particle_mesh(0.09f, 6, 3, make_fade_material(Color(0.55f, 0.58f, 0.58f, 0.08f))));

	fire_light = memnew(OmniLight3D);
	fire_light->set_name("FireLight");
	fire_light->set_position(Vector3(0, 0.55f, 0));
	fire_light->set_color(Color(1, 0.58f, 0.26f));
	fire_light->set_param(Light3D::PARAM_ENERGY, 1.55f);
	fire_light->set_param(Light3D::PARAM_RANGE, 9.0f);
	fire_light->set_shadow(false);
	add_child(fire_light);

	steam = add_sphere_emitter(this, { "Steam", 16, 1.5, 22.0f, Vector3(0.06f, 0.32f, 0.03f), 0.25f, 0.55f, 0.6f, 1.8f, 0.22f, Vector3(0, 0.3f, 0), false }, particle_mesh(0.11f, 7, 4, make_fade_material(Color(0.86f, 0.9f, 0.9f, 0.1f))));

	crackle_stream = take_clip_stream(crackle_job, &Campfire::synth_crackle, true);
	crackle_player = add_voice(this, "Crackle", crackle_stream, DRY_CRACKLE_DB, 24.0f);
	// The crackle runs from the start, while the hiss is left stopped until process_frame() finds
	// the fire wet.
	crackle_player->play();
	hiss_stream = take_clip_stream(hiss_job, &Campfire::synth_hiss, true);
	hiss_player = add_voice(this, "Hiss", hiss_stream, SILENT_HISS_DB, 14.0f);

	build_roast_rig();

	snow_drifts = memnew(Node3D);
	snow_drifts->set_name("SnowDrifts");
	add_child(snow_drifts);
	for (int i = 0; i < 3; i++) {
		// Steps of 2.1 rad are close to a third of a circle, so the three drifts surround the
		// fire, centred well outside the stones.
		const float a = 0.35f + 2.1f * static_cast<float>(i);
		add_toon_mesh(snow_drifts, make_sphere_mesh(0.45f, 0.9f, 16, 8), load_toon_shader(), Color(0.92f, 0.95f, 1), Vector3(1.25f * std::cos(a), 0.02f, 1.25f * std::sin(a)), Vector3(0, a, 0), Vector3(1.5f, 0.42f, 0.9f));
	}
	snow_drifts->set_visible(false);
}

ClipSamples Campfire::synth_crackle() {
	std::mt19937 rng(828282u);
	std::vector<float> pops(CRACKLE_FRAMES, 0.0f);
	for (int pop = 0; pop < 26; pop++) {
		// Pops are written without wrapping, so the last start plus 1200 samples must fit: 86200 +
		// 1199 = 87399 has to stay below CRACKLE_FRAMES.
		const int start = static_cast<int>(rand_range(rng, 0.0f, 86200.0f));
		const float strength = rand_range(rng, 0.4f, 1.0f);
		for (int k = 0; k < 1200; k++) {
			// After 1200 samples the decay is down to about 1 percent, so cutting it there is not
			// heard. Overlapping pops add up.
			float click = std::exp(-static_cast<float>(k) / 260.0f) * strength * 0.35f;
			// Flipping the sign of every second sample moves the energy to the highest pitch,
			// which makes a dry snap instead of a thud.
			if (k % 2 == 1) {
				click *= -0.7f;
			}
			pops[start + k] += click;
		}
	}
	float lp = 0.0f;
	ClipSamples data = make_clip_samples(CRACKLE_FRAMES);
	for (int i = 0; i < CRACKLE_FRAMES; i++) {
		// Each step goes 5 percent of the way to new noise, a low-pass filter that leaves a soft
		// rumble under the pops.
		lp += (rand_range(rng, -0.5f, 0.5f) - lp) * 0.05f;
		const float t = clip_time(i);
		// Both ends fade over 50 ms, so the loop joins near silence. The 4.0 is the clip's length
		// in seconds and must change along with CRACKLE_FRAMES.
		const float fade = std::clamp(std::min(t / 0.05f, (4.0f - t) / 0.05f), 0.0f, 1.0f);
		set_clip_sample(data, i, sample_scaled_clamp((0.8f * lp + pops[i]) * fade, 14000.0f));
	}
	return data;
}

Ref<AudioStreamWAV> Campfire::make_crackle_stream() {
	return make_clip_stream(synth_crackle(), true);
}

ClipSamples Campfire::synth_hiss() {
	std::mt19937 rng(373737u);
	std::vector<float> bursts(HISS_FRAMES, 0.0f);
	for (int burst = 0; burst < 12; burst++) {
		const int start = static_cast<int>(rand_range(rng, 0.0f, static_cast<float>(HISS_FRAMES)));
		for (int k = 0; k < 120; k++) {
			const float n = rand_range(rng, -0.5f, 0.5f);
			// A burst may start close to the end, so the index wraps round to the beginning of the
			// loop.
			bursts[(start + k) % HISS_FRAMES] += std::exp(-static_cast<float>(k) / 30.0f) * n * 0.5f;
		}
	}
	float b = 0.0f;
	ClipSamples data = make_clip_samples(HISS_FRAMES);
	for (int j = 0; j < HISS_FRAMES; j++) {
		const float n = rand_range(rng, -0.5f, 0.5f);
		b += (n - b) * 0.25f;
		// b follows the slow part of the noise and n − b is the sharp rest. Weighting the rest
		// higher gives a bright hiss with a little body.
		float s = 0.22f * (n - b) + bursts[j] + 0.12f * b;
		// The ramps cover the bursts too, including the wrapped ones, so both ends of the loop
		// come down to about zero.
		if (j < 2205) {
			s *= static_cast<float>(j) / 2205.0f;
		} else if (j > HISS_FRAMES - 2205) {
			s *= static_cast<float>(HISS_FRAMES - j) / 2205.0f;
		}
		set_clip_sample(data, j, sample_scaled_clamp(s, 9000.0f));
	}
	return data;
}

Ref<AudioStreamWAV> Campfire::make_hiss_stream() {
	return make_clip_stream(synth_hiss(), true);
}

void Campfire::process_frame(float p_delta) {
	time += p_delta;
	update_roast(p_delta);
	if (flare > 0.0f) {
		flare = std::max(flare - p_delta, 0.0f);
	}
	const SkyCycle *weather = sky.get();
	const float rain = weather ? std::clamp(weather->rain_amount, 0.0f, 1.0f) : 0.0f;
	// The eased value lets the fire damp down and recover gradually when rain starts or stops
	// suddenly.
	rain_mix = ease_exp(rain_mix, rain, 2.2f, p_delta);

	// w reaches at most 0.55, so full rain takes the light to 1 − 0.42 · 0.55, about 77 percent,
	// and the flames to about 75 percent. l falls from 1 to 0 over the flare.
	const float w = 0.55f * rain_mix;
	const float l = flare / FLARE_TIME;
	if (fire_light) {
		const float flicker = 1.55f * (0.92f + 0.06f * std::sin(7.3f * time) + 0.02f * std::sin(19.1f * time + 1.7f));
		// Squaring l makes the added light drop quickly at first: a fresh flare gives 2.15 times
		// the light, one half over about 1.29 times.
		fire_light->set_param(Light3D::PARAM_ENERGY, (1.0f - 0.42f * w) * flicker * (1.0f + 1.15f * l * l));
	}
	if (flame) {
		const float damp = 1.0f - 0.45f * w;
		// A flare stretches the flames more in height (up to 1.8) than in width (up to 1.55). x
		// serves for z as well, which keeps them round.
		const float x = damp * (1.0f + 0.06f * std::sin(9.1f * time) + 0.03f * std::sin(15.7f * time + 0.8f)) * (1.0f + 0.55f * l);
		const float y = damp * (1.0f + 0.8f * l) * (1.0f + 0.1f * std::sin(6.4f * time));
		flame->set_scale(Vector3(x, y, x));
	}
	if (steam) {
		// Steam needs more rain than the hiss, which begins at 0.12, so a wetting fire is heard
		// before it is seen to steam.
		steam->set_emitting(rain_mix > 0.28f);
	}
	if (snow_drifts) {
		if (weather) {
			snow_drifts->set_visible(weather->snow_amount > 0.2f);
			// Only the height grows with the snow: at 0.2, where the drifts appear, it is 0.35 +
			// 0.13 = 0.48 of full height.
			snow_drifts->set_scale(Vector3(1, 0.35f + 0.65f * std::clamp(weather->snow_amount, 0.0f, 1.0f), 1));
		} else {
			snow_drifts->set_visible(false);
			snow_drifts->set_scale(Vector3(1, 0.35f, 1));
		}
	}
	if (crackle_player) {
		// Rain raises the resting crackle but lowers the flare's, by up to 3.85 dB each way.
		const float target = flare > 0.0f ? FLARE_CRACKLE_DB - 7.0f * w : DRY_CRACKLE_DB + 7.0f * w;
		crackle_player->set_volume_db(ease_exp(crackle_player->get_volume_db(), target, 6.0f, p_delta));
	}
	if (hiss_player) {
		const bool wet = rain_mix > 0.12f;
		// The wet level runs from about −16 dB at the threshold to −9 dB in full rain. When it
		// dries, the volume eases down instead of the player being stopped, so the loop is not cut
		// off.
		hiss_player->set_volume_db(ease_exp(hiss_player->get_volume_db(), wet ? 8.0f * rain_mix - 17.0f : SILENT_HISS_DB, 4.0f, p_delta));
		if (wet && !hiss_player->is_playing()) {
			hiss_player->play();
		}
	}
}

// ---- The roast ---------------------------------------------------------------------------------------

void Campfire::build_roast_rig() {
	roast_rig = memnew(Node3D);
	roast_rig->set_name("MarshmallowRoast");
	roast_rig->set_visible(false);
	add_child(roast_rig);

	Ref<StandardMaterial3D> wood;
	wood.instantiate();
	wood->set_albedo(Color(0.42f, 0.28f, 0.15f));
	wood->set_roughness(0.9f);
	// The stick is exactly 1 long, so update_roast() can use the wanted length directly as its
	// scale.
	stick = add_material_mesh(roast_rig, make_cylinder_mesh(0.012f, 0.01f, 1.0f, 6, 4), wood, Vector3());
	stick->set_name("Stick");

	marshmallow_material.instantiate();
	marshmallow_material->set_albedo(CAMPFIRE_CREAM);
	marshmallow_material->set_roughness(0.95f);
	marshmallow = add_material_mesh(roast_rig, make_sphere_mesh(0.085f, 0.17f, 14, 8), marshmallow_material, Vector3());
	marshmallow->set_name("Marshmallow");
	marshmallow->set_scale(Vector3(1, 0.9f, 1));

	roast_smoke = add_sphere_emitter(roast_rig, { "RoastSmoke", 12, 1.3, 30.0f, Vector3(0.05f, 0.1f, 0.02f), 0.1f, 0.24f, 0.6f, 1.2f, 0.05f, Vector3(0, 0.1f, 0), false }, particle_mesh(0.05f, 6, 4, make_fade_material(Color(0.24f, 0.22f, 0.2f, 0.34f))));

	eat_stream = take_clip_stream(eat_job, &Campfire::synth_eat, false);
	eat_player = add_voice(roast_rig, "EatVoice", eat_stream, -6.0f, 12.0f);
}

ClipSamples Campfire::synth_eat() {
	std::mt19937 rng(91732u);
	float lp = 0.0f;
	// The filter state and the generator carry over between samples, so the result depends on
	// computing them in index order.
	return synth_samples(EAT_FRAMES, [&rng, &lp](int64_t p_index) {
		const float t = clip_time(p_index);
		const float n = rand_range(rng, -0.5f, 0.5f);
		lp += (n - lp) * 0.18f;
		// Noise, its low-passed part and a 140 Hz tone share one fast decay: after 0.1 s about a
		// fifth is left.
		const float s = (0.55f * n + 1.4f * lp + 0.15f * std::sin(CAMPFIRE_TWO_PI * 140.0f * t)) * std::exp(-16.0f * t);
		return sample_unit_clamp(s, 12000.0f);
	});
}

Ref<AudioStreamWAV> Campfire::make_eat_stream() {
	return make_clip_stream(synth_eat(), false);
}

Color Campfire::roast_color(float p_roast_time) {
	if (p_roast_time < GOLDEN_AFTER) {
		const float k = p_roast_time / GOLDEN_AFTER;
		// At k = 1 this lands on GOLDEN: 0.97 − 0.11 = 0.86, 0.94 − 0.36 = 0.58 and 0.86 − 0.58 =
		// 0.28. The colour thus does not jump at the threshold.
		return Color(CAMPFIRE_CREAM.r - 0.11f * k, CAMPFIRE_CREAM.g - 0.36f * k, CAMPFIRE_CREAM.b - 0.58f * k);
	}
	if (p_roast_time < BURNT_AFTER) {
		return GOLDEN;
	}
	// Charring takes 2 s past BURNT_AFTER and stops at (0.17, 0.12, 0.09); the cap keeps the
	// channels from going negative.
	const float k = std::min((p_roast_time - BURNT_AFTER) * 0.5f, 1.0f);
	return Color(GOLDEN.r - 0.69f * k, GOLDEN.g - 0.46f * k, GOLDEN.b - 0.19f * k);
}

int Campfire::stage_of(float p_roast_time) {
	if (p_roast_time < GOLDEN_AFTER) {
		return 0;
	}
	// The limits are the ones roast_color() uses. A time of exactly GOLDEN_AFTER is golden, and
	// exactly BURNT_AFTER is burnt.
	return p_roast_time < BURNT_AFTER ? 1 : 2;
}

Node3D *Campfire::find_player() const {
	return find_neighbour<Node3D>(this, "Player", Lookup::SIBLING);
}

void Campfire::start_roast() {
	// This guard makes a roast impossible without a rig, which is why end_roast() can use the rig
	// unchecked.
	if (!roast_rig) {
		return;
	}
	roast_state = 1;
	roast_time = 0.0f;
	roast_rig->set_visible(true);
	if (roast_smoke) {
		roast_smoke->set_emitting(false);
	}
	if (marshmallow_material.is_valid()) {
		marshmallow_material->set_albedo(CAMPFIRE_CREAM);
	}
	if (get_parent()) {
		player.set(find_player());
		flash_hint(this, String::utf8("串上棉花糖 · 在火苗上慢慢转，金黄时按 E 吃掉"), 3.6f, Lookup::SIBLING);
	}
}

void Campfire::end_roast() {
	// The counts are kept. Clearing roast_time also loses the stage, so a caller that needs it
	// must read it first.
	roast_state = 0;
	roast_time = 0.0f;
	roast_rig->set_visible(false);
	if (roast_smoke) {
		roast_smoke->set_emitting(false);
	}
}

void Campfire::update_roast(float p_delta) {
	if (roast_state != 1 || !roast_rig) {
		return;
	}
	roast_time += p_delta;
	const Vector3 tip = get_global_position() + Vector3(0, 1.12f, 0);
	Node3D *hands = player.get();
	// The player is looked up again when the stored reference gives nothing. If none is found, the
	// stick points along +z and the roast goes on.
	if (!hands && get_parent()) {
		hands = find_player();
		player.set(hands);
	}
	Vector3 d(0, 0, 1);
	if (hands) {
		d = hands->get_global_position() + Vector3(0, 1.15f, 0) - tip;
		if (d.length() > DROP_DISTANCE) {
			end_roast();
			flash_hint(this, String::utf8("你走远了，棉花糖掉进火里"), 2.4f, Lookup::SIBLING);
			return;
		}
		// Within 0.2 m (0.2² = 0.04) the direction is unreliable, and normalizing a zero vector
		// gives none at all, so a fixed slanted one stands in.
		if (d.length_squared() < 0.04f) {
			d = Vector3(0, 0.2f, 1);
		}
	}
	roast_rig->set_global_position(tip);

	const Vector3 dir = d.normalized();
	// The stick ends 0.18 short of the hands: at 1.5 m it is 1.32 long. The clamp keeps it from
	// vanishing close by or stretching far away.
	const float length = std::clamp(d.length() - 0.18f, 0.45f, 1.6f);
	if (stick) {
		const Basis turn(Quaternion(Vector3(0, 1, 0), dir));
		// The scale applies along the stick's own axis before the turn. Its origin is the middle,
		// so moving it half its length puts one end at the marshmallow and the other toward the
		// hands.
		stick->set_transform(Transform3D(turn.scaled_local(Vector3(1, length, 1)), dir * (0.5f * length)));
	}
	if (marshmallow) {
		marshmallow->set_position(Vector3(0, 0.015f * std::sin(5.3f * time), 0));
		// The marshmallow swells by up to 10 percent until it is golden, then keeps that size.
		const float m = 1.0f + 0.1f * std::min(roast_time / GOLDEN_AFTER, 1.0f);
		marshmallow->set_scale(Vector3(m, 0.9f * m, m));
	}
	if (marshmallow_material.is_valid()) {
		marshmallow_material->set_albedo(roast_color(roast_time));
	}
	if (roast_smoke) {
		roast_smoke->set_emitting(roast_time > 5.6f);
	}
}

void Campfire::finish_roast() {
	// The stage has to be read before end_roast() sets roast_time to zero; afterwards every result
	// would count as raw.
	const int stage = stage_of(roast_time);
	end_roast();
	if (eat_player && eat_stream.is_valid()) {
		eat_player->set_pitch_scale(stage == 2 ? 0.68f : 1.0f);
		// The voice sits under the rig that was just hidden, but visibility does not silence an
		// audio player.
		eat_player->play();
	}
	switch (stage) {
		case 0: {
			flash_hint(this, String::utf8("还有点生，奶香奶香的"), 2.8f, Lookup::SIBLING);
		} break;
		case 1: {
			golden_count++;
			flash_hint(this, String::utf8("外焦里软，甜！"), 2.8f, Lookup::SIBLING);
			// Only a golden marshmallow is reported to the director. A raw one changes no count.
			call_if_present(find_neighbour<Node>(this, "GameDirector", Lookup::SIBLING), "on_marshmallow_roasted");
		} break;
		default: {
			burnt_count++;
			flash_hint(this, String::utf8("烤糊了，苦……"), 2.8f, Lookup::SIBLING);
		} break;
	}
}

String Campfire::get_prompt() const {
	if (roast_state != 1) {
		return String::utf8("按 E 烤棉花糖");
	}
	switch (stage_of(roast_time)) {
		case 0:
			return String::utf8("按 E 取下棉花糖");
		case 1:
			return String::utf8("按 E 吃掉棉花糖");
		default:
			return String::utf8("按 E 取下烤糊的棉花糖");
	}
}

Vector3 Campfire::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.35f, 0);
}

void Campfire::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// Finishing returns early, so taking the marshmallow off sets off no flare.
	if (roast_state == 1) {
		finish_roast();
		return;
	}
	start_roast();
	flare = FLARE_TIME;
	if (embers) {
		embers->restart();
	}
	if (crackle_player) {
		// The volume jumps up at once for the flare; process_frame() then eases it, back toward
		// the resting level once the flare is over.
		crackle_player->set_volume_db(FLARE_CRACKLE_DB);
	}
}

int Campfire::get_roast_state() const {
	return roast_state;
}

float Campfire::get_roast_time() const {
	return roast_time;
}

int Campfire::get_roast_stage() const {
	// Reads 0 while nothing is roasting too, so roast_state is needed to tell that from a raw
	// marshmallow.
	return stage_of(roast_time);
}

int Campfire::get_golden_count() const {
	return golden_count;
}

int Campfire::get_burnt_count() const {
	return burnt_count;
}

bool Campfire::get_roast_visible() const {
	return roast_rig && roast_rig->is_visible();
}

} // namespace godot
