#include "kit/lookup.h"
#include "kit/random.h"
#include "world/sky_cycle.h"
#include "world/sky_cycle_parts.h"

#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

namespace godot {

namespace {

// Seven band alphas at full strength, innermost first.
const float RAINBOW_BAND_ALPHA[7] = { 0.30f, 0.34f, 0.30f, 0.32f, 0.30f, 0.28f, 0.24f };

// Orients p_node toward p_target unless the engine could not (same point, or a view along the up axis).
void look_at_if_possible(Node3D *p_node, const Vector3 &p_from, const Vector3 &p_target) {
	const Vector3 view = p_target - p_from;
	if (view.length_squared() < 1e-8f || view.cross(Vector3(0, 1, 0)).length_squared() < 1e-8f) {
		return;
	}
	p_node->look_at(p_target, Vector3(0, 1, 0));
}

// The debug switches' names.
constexpr const char *FORCE_AURORA = "VELMO_FORCE_AURORA";
constexpr const char *FORCE_RAINBOW = "VELMO_FORCE_RAINBOW";
constexpr const char *FORCE_LIGHTNING = "VELMO_FORCE_LIGHTNING";
constexpr const char *FORCE_METEOR = "VELMO_FORCE_METEOR";

} // namespace

// The events ask every frame, and a name handed to the OS as a String is encoded again for each
// reading, so a plain ASCII value is compared here as it stands: decoding it would give the same text.
// Any other value (a byte order mark, other bytes) is still read through the OS, warnings and all.
bool SkyCycle::_debug_switch(const char *p_name) {
	OS *os = OS::get_singleton();
	if (!os) {
		return false;
	}
	const char *value = std::getenv(p_name);
	if (!value) {
		return false;
	}
	for (const char *c = value; *c; c++) {
		if (static_cast<unsigned char>(*c) >= 0x80) {
			return os->get_environment(String(p_name)) == String("1");
		}
	}
	return std::strcmp(value, "1") == 0;
}

void SkyCycle::update_aurora() {
	const float dt = float(get_process_delta_time());
	const bool forced = _debug_switch(FORCE_AURORA);
	aurora_check_timer -= dt;
	if (forced) {
		aurora_time_left = std::max(aurora_time_left, 30.0f);
	} else if (aurora_check_timer <= 0.0f) {
		if (get_night_factor() > 0.82f && rain_amount < 0.08f && snow_amount < 0.08f && aurora_time_left <= 0.0f) {
			aurora_time_left = 42.0f;
		}
		aurora_check_timer = 150.0f + float(std::rand() % 120);
	}
	if (aurora_time_left > 0.0f) {
		aurora_time_left -= dt;
	}
	const bool fading_in = aurora_time_left > 0.0f;
	if (fading_in) {
		aurora_fade = Math::move_toward(aurora_fade, 1.0f, 0.2f * dt);
	} else {
		aurora_fade = Math::move_toward(aurora_fade, 0.0f, 0.3f * dt);
	}
	// Only a fading aurora snaps to nothing: a frame's rise (0.2·dt, about 0.003 at 60 Hz) is below the
	// snap, so snapping on the way up would hold a rising aurora at 0 for ever.
	if (!fading_in && aurora_fade <= 0.008f) {
		aurora_fade = 0.0f;
		aurora_reported = false;
		aurora_root->set_visible(false);
		return;
	}
	aurora_root->set_visible(true);
	Node *parent = get_parent();
	if (!aurora_reported && aurora_fade > 0.15f && parent) {
		aurora_reported = true;
		if (Node *director = find_sibling<Node>(this, "GameDirector")) {
			director->call("on_aurora_seen");
		}
	}
	static const StringName strength("strength");
	for (const Ref<ShaderMaterial> &material : aurora_materials) {
		if (material.is_valid()) {
			material->set_shader_parameter(strength, aurora_fade);
		}
	}
}

void SkyCycle::update_rainbow() {
	if (!rainbow_root) {
		return;
	}
	const float dt = float(get_process_delta_time());
	Node3D *body = _find_player(rainbow_player, rainbow_player_ref);
	if (_debug_switch(FORCE_RAINBOW) && rainbow_time_left <= 0.0f) {
		rainbow_time_left = 38.0f;
	}
	// A rainbow needs a real shower first, then a dry, snowless sky in daylight.
	if (rain_amount > 0.35f) {
		rain_seen = true;
	} else if (rain_seen && rain_amount < 0.06f && snow_amount < 0.08f && sky_light(*this).day > 0.18f && rainbow_time_left <= 0.0f) {
		rain_seen = false;
		rainbow_time_left = 38.0f;
	}
	if (rainbow_time_left > 0.0f) {
		rainbow_time_left -= dt;
	}
	if (rainbow_time_left > 0.0f) {
		rainbow_fade = Math::move_toward(rainbow_fade, 1.0f, 1.1f * dt);
	} else {
		rainbow_fade = Math::move_toward(rainbow_fade, 0.0f, 0.35f * dt);
	}
	if (rainbow_fade <= 0.005f) {
		rainbow_fade = 0.0f;
		rainbow_root->set_visible(false);
		return;
	}
	rainbow_root->set_visible(true);
	// Opposite the sun, 125 m out from the player.
	const Vector3 p = body ? body->get_global_position() : Vector3();
	Vector3 h(-sun_dir.x, 0.0f, -sun_dir.z);
	if (sun_dir.x * sun_dir.x + sun_dir.z * sun_dir.z < 0.001f) {
		h = Vector3(0, 0, -1);
	}
	h = h.normalized();
	const Vector3 centre(p.x, -6.0f, p.z);
	const Vector3 place = h.is_finite() ? Vector3(p.x + 125.0f * h.x, -6.0f, p.z + 125.0f * h.z) : centre;
	rainbow_root->set_global_position(place);
	look_at_if_possible(rainbow_root, place, centre);
	for (int i = 0; i < 7; i++) {
		if (rainbow_materials[i].is_valid()) {
			const Color c = rainbow_materials[i]->get_albedo();
			rainbow_materials[i]->set_albedo(Color(c.r, c.g, c.b, RAINBOW_BAND_ALPHA[i] * rainbow_fade));
		}
	}
}

void SkyCycle::build_lightning() {
	if (_debug_switch(FORCE_LIGHTNING)) {
		lightning_countdown = 0.6f;
	}
	if (underwater_fx) {
		lightning_flash = make_full_screen_rect(Color(0.92f, 0.95f, 1, 0));
		lightning_flash->set_name("LightningFlash");
		underwater_fx->add_child(lightning_flash);
	}
	thunder_stream = take_clip_stream(thunder_job, &SkyCycle::synth_thunder, false);
	thunder_player = memnew(AudioStreamPlayer);
	thunder_player->set_name("Thunder");
	thunder_player->set_stream(thunder_stream);
	thunder_player->set_volume_db(-9.0f);
	add_child(thunder_player);
}

void SkyCycle::_update_lightning(float p_dt) {
	// One generator for the program's life, shared by every sky.
	static std::mt19937 rng(20261101u);
	const bool forced = _debug_switch(FORCE_LIGHTNING);
	const bool storm = forced || (rain_amount > 0.72f && snow_amount < 0.06f);
	if (!storm) {
		// The first strike of a storm comes at least 2 s after it starts.
		lightning_countdown = std::max(lightning_countdown, 2.0f);
	} else {
		lightning_countdown -= p_dt;
		if (lightning_countdown <= 0.0f) {
			flash_time_left = flash_duration;
			thunder_pending = true;
			thunder_delay = 0.55f + 1.35f * rand_unit(rng);
			lightning_countdown = forced ? 2.0f : 8.0f + 18.0f * rand_unit(rng);
		}
	}
	float f = 0.0f;
	if (flash_time_left > 0.0f) {
		flash_time_left -= p_dt;
		const float r = flash_time_left / flash_duration;
		f = 0.28f * std::sin(float(Math_PI) * (1.0f - Math::clamp(r, 0.0f, 1.0f)));
		if (sun) {
			sun->set_param(Light3D::PARAM_ENERGY, sun->get_param(Light3D::PARAM_ENERGY) + 2.5f * f);
		}
	}
	if (lightning_flash) {
		const Color c = lightning_flash->get_color();
		lightning_flash->set_color(Color(c.r, c.g, c.b, f));
	}
	if (thunder_pending) {
		thunder_delay -= p_dt;
		if (thunder_delay <= 0.0f) {
			thunder_pending = false;
			if (thunder_player && thunder_stream.is_valid()) {
				thunder_player->set_pitch_scale(0.9f + 0.22f * rand_unit(rng));
				thunder_player->set_volume_db(-9.0f + 3.0f * rand_unit(rng));
				thunder_player->play(0.0f);
			}
		}
	}
}

void SkyCycle::_update_shooting_star(float p_dt) {
	if (!shooting_star) {
		return;
	}
	if (meteor_time_left > 0.0f) {
		meteor_time_left -= p_dt;
		shooting_star->set_position(shooting_star->get_position() + meteor_velocity * p_dt);
		if (shooting_star_material.is_valid()) {
			// A quick flare-up in the first sixth of the flight, then a fade.
			const float q = 1.0f - Math::clamp(meteor_time_left / meteor_duration, 0.0f, 1.0f);
			shooting_star_material->set_albedo(Color(0.82f, 0.92f, 1, std::min(1.0f, 6.0f * q) * (1.0f - q)));
		}
		if (meteor_time_left <= 0.0f) {
			shooting_star->set_visible(false);
		}
		return;
	}
	meteor_countdown -= p_dt;
	if (meteor_countdown > 0.0f) {
		return;
	}
	const bool forced = _debug_switch(FORCE_METEOR);
	const bool allowed = forced || (get_night_factor() > 0.72f && cloud < 0.45f && rain_amount < 0.15f && snow_amount < 0.15f);
	Camera3D *camera = _current_camera();
	if (!camera || !allowed) {
		meteor_countdown = 4.0f;
		return;
	}
	static std::mt19937 rng(313131u);
	const Transform3D view = camera->get_global_transform();
	const Vector3 right = view.basis.get_column(0);
	const Vector3 forward = -view.basis.get_column(2);
	const float a = 13.0f + 9.0f * rand_unit(rng);
	const float b = -14.0f + 28.0f * rand_unit(rng);
	const float c = 30.0f + 14.0f * rand_unit(rng);
	// High up, 30 to 44 m ahead, up to 14 m to either side.
	const Vector3 start = view.origin + forward * c + right * b + Vector3(0, a, 0);
	const float u1 = rand_unit(rng);
	const float u2 = rand_unit(rng);
	const float u3 = rand_unit(rng);
	const Vector3 d = Vector3(-1.0f + 2.0f * u3, -0.75f + 0.47f * u2, -1.0f + 2.0f * u1).normalized();
	const float speed = 34.0f + 18.0f * rand_unit(rng);
	meteor_velocity = d * speed;
	// The sky stands at the world origin, so its local position is the global one.
	shooting_star->set_position(start);
	look_at_if_possible(shooting_star, start, start + d);
	shooting_star->set_visible(true);
	if (!forced) {
		meteor_duration = 0.7f + 0.4f * rand_unit(rng);
		meteor_time_left = meteor_duration;
		meteor_countdown = 18.0f + 27.0f * rand_unit(rng);
	} else {
		meteor_duration = 2.0f;
		meteor_time_left = 2.0f;
		meteor_countdown = 0.6f;
	}
	meteor_count += 1;
	meteor_flash = 1.0f;
}

} // namespace godot
