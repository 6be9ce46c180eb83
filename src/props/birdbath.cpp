/*
 * Builds a stone basin from simple meshes and runs it as a small simulation of water, ice, birds
 * and rings. Entering the tree starts the splash synthesis as a job, READY builds the nodes and
 * takes its result, and each process frame then goes through advance(). There water_level and
 * ice_on are settled first, because the birds and rings read them afterwards. Rings come from
 * interact() and from the bathing birds, which share two slots through _start_ripple(). Birds and
 * rings are built once and from then on only hidden, shown and moved.
 */
#include "props/birdbath.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace godot {

namespace {

const Color STONE(0.54f, 0.52f, 0.48f);
const Vector3 RIM_POINT(0, 0.75f, 0);

Ref<StandardMaterial3D> water_material(const Color &p_color, float p_roughness, bool p_transparent) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_albedo(p_color);
	material->set_roughness(p_roughness);
	if (p_transparent) {
		material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	}
	return material;
}

} // namespace

void Birdbath::_build() {
	const Ref<Shader> toon = load_toon_shader();
	add_toon_mesh(this, make_cylinder_mesh(0.3f, 0.34f, 0.1f, 12, 1), toon, STONE, Vector3(0, 0.05f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);
	add_toon_mesh(this, make_cylinder_mesh(0.14f, 0.2f, 0.55f, 12, 1), toon, STONE, Vector3(0, 0.37f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);
	add_toon_mesh(this, make_cylinder_mesh(0.4f, 0.24f, 0.14f, 16, 1), toon, Color(0.5f, 0.48f, 0.44f), Vector3(0, 0.71f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);

	water_surface = add_material_mesh(this, make_cylinder_mesh(0.33f, 0.33f, 0.012f, 16, 1), water_material(Color(0.3f, 0.52f, 0.62f, 0.85f), 0.12f, true), Vector3(0, 0.755f, 0));
	ice_disc = add_material_mesh(this, make_cylinder_mesh(0.33f, 0.33f, 0.014f, 16, 1), water_material(Color(0.86f, 0.92f, 0.96f, 0.95f), 0.35f, false), Vector3(0, 0.762f, 0));
	ice_disc->set_visible(false);
	for (int k = 0; k < 2; k++) {
		// Each ring needs a material of its own, because _update_ripples fades it through the
		// albedo alpha and the two rings differ in age.
		ripple_materials[k] = make_fade_material(Color(0.8f, 0.92f, 1.0f, 0.45f));
		ripples[k] = add_material_mesh(this, make_torus_mesh(0.16f, 0.18f, 20, 3), ripple_materials[k], Vector3(0, 0.766f, 0));
		ripples[k]->set_visible(false);
	}

	for (int i = 0; i < 2; i++) {
		_build_bird(i, toon);
	}

	splash_stream = take_clip_stream(splash_job, &Birdbath::synth_splash, false);
	splash_player = add_voice(this, "SplashVoice", splash_stream, -8.0f, 14.0f);
}

// The model faces +z, with the beak at z = 0.088 and the tail at -0.075, and _update_birds relies
// on that when it sets the yaw. It starts hidden because the first full advance() decides whether
// it shows.
void Birdbath::_build_bird(int p_index, const Ref<Shader> &p_toon) {
	Node3D *bird = memnew(Node3D);
	bird->set_name(String("BathBird") + String::num_int64(p_index));
	bird->set_visible(false);
	add_child(bird);
	bath_birds[p_index] = bird;
	add_toon_sphere(bird, p_toon, Vector3(0, 0.05f, 0), Color(0.56f, 0.42f, 0.28f), 0.055f)->set_scale(Vector3(1, 0.9f, 1.3f));
	add_toon_sphere(bird, p_toon, Vector3(0, 0.1f, 0.05f), Color(0.64f, 0.5f, 0.34f), 0.034f);
	add_toon_box(bird, p_toon, Vector3(0.018f, 0.012f, 0.028f), Vector3(0, 0.095f, 0.088f), Color(0.86f, 0.64f, 0.24f));
	add_toon_box(bird, p_toon, Vector3(0.1f, 0.008f, 0.05f), Vector3(0, 0.035f, -0.075f), Color(0.42f, 0.3f, 0.2f), Vector3(-0.3f, 0, 0));
	const Color wing(0.48f, 0.34f, 0.22f);
	wing_l[p_index] = add_toon_box(bird, p_toon, Vector3(0.11f, 0.008f, 0.055f), Vector3(-0.055f, 0.06f, 0), wing);
	wing_r[p_index] = add_toon_box(bird, p_toon, Vector3(0.11f, 0.008f, 0.055f), Vector3(0.055f, 0.06f, 0), wing);
}

// The generator and the filter state low carry over from one sample to the next, so the clip is
// only reproducible if the samples are computed in index order.
ClipSamples Birdbath::synth_splash() {
	std::mt19937 rng(SPLASH_SEED);
	float low = 0.0f;
	return synth_samples(SPLASH_SAMPLES, [&](int64_t p_index) {
		const float t = clip_time(p_index);
		const float noise = rand_unit(rng) - 0.5f;
		low += (noise - low) * 0.12f;
		// Rises linearly over the first 10 ms to avoid a click, then decays; the peak is about
		// 0.91, at t = 0.01.
		const float envelope = std::clamp(t / 0.01f, 0.0f, 1.0f) * std::exp(-9.0f * t);
		// 753.98224 is 2π × 120, a 120 Hz tone under the smoothed noise.
		const float sample = (2.0f * low + 0.3f * std::sin(753.98224f * t)) * envelope;
		return static_cast<int16_t>(std::clamp(sample * 26000.0f, -26000.0f, 26000.0f));
	});
}

Ref<AudioStreamWAV> Birdbath::make_splash_clip() {
	return make_clip_stream(synth_splash(), false);
}

// Uses the two slots in turn and restarts the next one even if it is still spreading. Resetting
// the age is enough, since _update_ripples picks up any ring whose age is below 1.
void Birdbath::_start_ripple() {
	ripple_ages[next_ripple] = 0.0f;
	next_ripple = (next_ripple + 1) % 2;
}

bool Birdbath::_bath_weather(const SkyCycle *p_sky) const {
	// Checked before the sky, so that even without a SkyCycle the birds need open water above the
	// threshold.
	if (ice_on || water_level <= BATH_WATER) {
		return false;
	}
	if (!p_sky) {
		return true;
	}
	return p_sky->time_of_day > 0.27f && p_sky->time_of_day < 0.73f && p_sky->rain_amount < 0.4f && p_sky->snow_amount < 0.3f;
}

// One timer serves both birds, while presence is kept per bird. birds_visible is counted afresh on
// each call, so get_birds_visible() reports the last processed frame.
void Birdbath::_update_birds(const Node3D *p_player, bool p_allowed, float p_dt) {
	bird_timer -= p_dt;
	birds_visible = 0;
	// This is a 3D distance to a point 0.75 above the origin. For a player whose origin is level
	// with the basin's foot, 2.3 therefore means about 2.17 along the ground.
	const bool scared = p_player && p_player->get_global_position().distance_to(get_global_transform().origin + RIM_POINT) < SCARE_RADIUS;
	for (int i = 0; i < 2; i++) {
		Node3D *bird = bath_birds[i];
		if (!bird) {
			continue;
		}
		if (scared) {
			bird_present[i] = false;
			// Set again on every frame the player is near, so the 2.5 s wait runs from the moment
			// they leave.
			bird_timer = 2.5f;
			bird->set_visible(false);
			continue;
		}
		if (!p_allowed) {
			bird_present[i] = false;
		} else if (bird_timer <= 0.0f) {
			bird_present[i] = true;
		}
		const bool shown = p_allowed && bird_present[i];
		bird->set_visible(shown);
		if (!shown) {
			continue;
		}
		birds_visible += 1;
		const float phase = static_cast<float>(i);
		const float a = 3.14159f * phase;
		// Puts bird 0 at x = 0.3 and bird 1 at x = -0.3, on opposite sides. Clipping the sine at 0
		// makes them rest for half of each cycle instead of sinking below 0.78.
		bird->set_position(Vector3(0.3f * std::cos(a), 0.78f + 0.02f * std::max(std::sin(3.0f * time + phase), 0.0f), 0.3f * std::sin(a)));
		bird->set_rotation(Vector3(0.25f + 0.2f * std::max(std::sin(3.2f * time + phase), 0.0f), 1.5708f - a, 0));
		const float flap = 0.5f * std::max(std::sin(5.0f * time + phase), 0.0f);
		if (wing_l[i]) {
			wing_l[i]->set_rotation(Vector3(0, 0, flap));
		}
		if (wing_r[i]) {
			wing_r[i]->set_rotation(Vector3(0, 0, -flap));
		}
		// Each bird splashes about every 4 s, the two 1.7 s apart.
		if (std::fmod(time + 1.7f * phase, 4.0f) < p_dt && water_level > BATH_WATER) {
			// The remainder is below p_dt only on the frame that crosses a multiple of 4, because
			// advance() has already added p_dt to time. Bird 0 splashes at 4.0 s and bird 1 at 2.3
			// s and 6.3 s.
			_start_ripple();
		}
	}
	// Restarted only after the loop, so both birds see the same expiry. An expiry during bad
	// weather is used up, and the birds may then need up to 4 s to return once conditions improve.
	if (bird_timer <= 0.0f) {
		bird_timer = 4.0f;
	}
}

void Birdbath::_update_ripples(float p_dt) {
	for (int k = 0; k < 2; k++) {
		MeshInstance3D *ring = ripples[k];
		if (!ring) {
			continue;
		}
		if (ripple_ages[k] >= 1.0f) {
			ring->set_visible(false);
			continue;
		}
		// At 1.3 per second a ring lasts about 0.77 s. Its scale goes from 0.35 to 1.55 while its
		// alpha falls from 0.45 to 0, and the following call hides it.
		ripple_ages[k] += 1.3f * p_dt;
		const float a = std::min(ripple_ages[k], 1.0f);
		ring->set_visible(!ice_on);
		const float spread = 0.35f + 1.2f * a;
		ring->set_scale(Vector3(spread, 1, spread));
		if (ripple_materials[k].is_valid()) {
			Color color = ripple_materials[k]->get_albedo();
			color.a = (1.0f - a) * 0.45f;
			ripple_materials[k]->set_albedo(color);
		}
	}
}

void Birdbath::advance(float p_dt) {
	time += p_dt;
	if (!is_inside_tree() || !get_tree()->get_root()) {
		return;
	}
	const Node3D *near = keep_neighbour(player, this, "Player", Lookup::FROM_ROOT);
	const SkyCycle *weather = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	// Uses the ice state of the previous frame; frozen water does not evaporate. From a full basin
	// the birds' limit of 0.3 is reached after 0.7 / 0.0035 = 200 s.
	if (!ice_on) {
		water_level = std::max(water_level - EVAPORATION_RATE * p_dt, WATER_FLOOR);
	}
	ice_on = weather && weather->snow_amount > FREEZE_ABOVE;
	if (water_surface) {
		// The threshold lies just above WATER_FLOOR, so a basin left to dry out ends up showing no
		// water. The surface itself never sinks; the level only switches it on or off.
		water_surface->set_visible(!ice_on && water_level > 0.13f);
	}
	if (ice_disc) {
		ice_disc->set_visible(ice_on);
	}
	_update_birds(near, _bath_weather(weather), p_dt);
	_update_ripples(p_dt);
}

String Birdbath::get_prompt() const {
	// Unfrozen, a full basin takes about 186 s to fall below 0.35, some 14 s before the birds give
	// up bathing.
	return water_level < LOW_WATER ? String::utf8("按 E 给鸟浴盆添水") : String::utf8("按 E 换一盆清水");
}

Vector3 Birdbath::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.72f, 0);
}

float Birdbath::get_interact_distance() const {
	return 2.2f;
}

bool Birdbath::requires_line_of_sight() const {
	return false;
}

void Birdbath::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	refills += 1;
	// Works on a frozen basin too: the level is full at the thaw, while the ring ages unseen
	// because _update_ripples hides it under ice.
	water_level = 1.0f;
	_start_ripple();
	// A second ring slightly ahead of the first.
	ripple_ages[1] = 0.12f;
	if (splash_player && splash_stream.is_valid()) {
		splash_player->play(0.0);
	}
	flash_hint(this, String::utf8("添了一盆清水 · 水面又亮起来"), HINT_SECONDS, Lookup::FROM_ROOT);
}

float Birdbath::get_water_level() const {
	return water_level;
}

int Birdbath::get_birds_visible() const {
	return birds_visible;
}

int Birdbath::get_refills() const {
	return refills;
}

bool Birdbath::get_ice_on() const {
	return ice_on;
}

void Birdbath::_bind_methods() {
	bind_interactable_operations<Birdbath>();
	ClassDB::bind_method(D_METHOD("get_water_level"), &Birdbath::get_water_level);
	ClassDB::bind_method(D_METHOD("get_birds_visible"), &Birdbath::get_birds_visible);
	ClassDB::bind_method(D_METHOD("get_refills"), &Birdbath::get_refills);
	ClassDB::bind_method(D_METHOD("get_ice_on"), &Birdbath::get_ice_on);
}

void Birdbath::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				splash_job.start(&Birdbath::synth_splash);
			}
		} break;
		case NOTIFICATION_READY: {
			// In the editor nothing is built and processing is not switched on here, so advance()
			// has no nodes to drive.
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			_build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			advance(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

} // namespace godot
