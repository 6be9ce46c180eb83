/*
 * Turns the sky's time of day into hand angles and quarter-hour ticks, while a pendulum swings on
 * its own clock. READY looks up the sky once, builds the case, hands and tick sound, then starts
 * processing. Each frame advance sets the hands directly from the time, so they follow a jump in
 * the hour at once, and compares the current quarter with last_tick to decide on a tick. Without a
 * sky the hands rest and no tick sounds, but the pendulum still moves.
 */
#include "props/wall_clock.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>
#include <random>

namespace godot {

namespace {

constexpr float WALL_CLOCK_PI_F = 3.14159265358979f;
constexpr float WALL_CLOCK_HALF_PI = 0.5f * WALL_CLOCK_PI_F;
constexpr float TICK_DB = -22.0f;
const Color HAND_DARK(0.22f, 0.17f, 0.12f);
const Color CASE_LIGHT(0.52f, 0.38f, 0.23f);

// A hand that has not been built yet reads as angle zero.
float z_angle(const Node3D *p_node) {
	return p_node ? p_node->get_rotation().z : 0.0f;
}

// The quarter-hour slot of a time of day; a value outside the day (or not a number) gives -1.
int32_t quarter_slot(float p_time_of_day) {
	const float scaled = static_cast<float>(WallClock::QUARTERS_PER_DAY) * p_time_of_day;
	// Written as a negated range test because a NaN fails both comparisons and so lands here too.
	// The upper bound keeps the cast within int32_t and is not the day's end: 0.51 gives slot 48,
	// and 1.5 would give 144.
	if (!(scaled >= 0.0f && scaled < 1.0e6f)) {
		return -1;
	}
	return static_cast<int32_t>(scaled);
}

} // namespace

Ref<AudioStreamWAV> WallClock::make_tick_clip() {
	std::mt19937 rng(5150u);
	return make_synth_clip(TICK_FRAMES, [&rng](int64_t p_i) {
		const float t = clip_time(p_i);
		// Decays to about a tenth in 42 ms, which makes the mixed tones and noise a short click.
		const float envelope = std::exp(-55.0f * t);
		const float noise = (rand_unit(rng) - 0.5f) * 0.6f;
		const float tone = 0.5f * std::sin(2.0f * WALL_CLOCK_PI_F * 1800.0f * t) + 0.35f * std::sin(2.0f * WALL_CLOCK_PI_F * 950.0f * t);
		return sample_unit_clamp((tone * 0.8f + noise) * envelope, 9000.0f);
	});
}

float WallClock::get_hour_angle() const {
	return z_angle(hour_hand);
}

float WallClock::get_minute_angle() const {
	return z_angle(minute_hand);
}

float WallClock::get_pendulum_angle() const {
	return z_angle(pendulum);
}

void WallClock::advance(float p_delta) {
	elapsed += p_delta;
	if (const SkyCycle *known = sky.get()) {
		const float t = known->time_of_day;
		if (hour_hand) {
			// Two clockwise turns a day, clockwise being negative about z. At 0.25, six in the
			// morning, the angle is -pi and the hand points straight down.
			hour_hand->set_rotation(Vector3(0, 0, -4.0f * WALL_CLOCK_PI_F * t));
		}
		if (minute_hand) {
			// Twenty-four turns a day: 0.26 is 12.48 half turns past midnight, which leaves the
			// hand at 14.4 minutes.
			minute_hand->set_rotation(Vector3(0, 0, -48.0f * WALL_CLOCK_PI_F * t));
		}
		const int32_t slot = quarter_slot(t);
		// Any change of slot counts, so the wrap from 95 to 0 at midnight ticks as well, and a
		// jump over several quarters ticks once. Even slots play at pitch 0.96, odd ones at 1.04.
		if (slot != last_tick && last_tick >= 0 && slot >= 0 && tick_voice && tick_stream.is_valid()) {
			tick_voice->set_pitch_scale(0.96f + 0.08f * static_cast<float>(slot % 2));
			tick_voice->set_volume_db(TICK_DB);
			tick_voice->play(0.0);
		}
		// Stored even when it is -1, so the first valid frame after an unusable time stays silent.
		last_tick = slot;
	}
	if (pendulum) {
		// Swings 0.16 rad, about 9 degrees, to each side and takes roughly three seconds for a
		// full cycle.
		pendulum->set_rotation(Vector3(0, 0, 0.16f * std::sin(2.1f * elapsed)));
	}
}

void WallClock::_build() {
	const Ref<Shader> toon = load_toon_shader();
	add_toon_box(this, toon, Vector3(0.62f, 0.74f, 0.05f), Vector3(0, 2.1f, 0.02f), Color(0.36f, 0.24f, 0.14f));
	add_toon_box(this, toon, Vector3(0.68f, 0.06f, 0.08f), Vector3(0, 2.49f, 0.04f), CASE_LIGHT);

	Ref<StandardMaterial3D> face_material;
	face_material.instantiate();
	face_material->set_albedo(Color(0.94f, 0.90f, 0.78f));
	face_material->set_roughness(0.9f);
	// A cylinder stands along y, so a quarter turn about x makes its flat end face the room.
	add_material_mesh(this, make_cylinder_mesh(0.24f, 0.24f, 0.02f, 32, 1), face_material, Vector3(0, 2.1f, 0.055f), Vector3(WALL_CLOCK_HALF_PI, 0, 0))->set_name("Face");
	// The rim stands up with the face it frames.
	add_toon_mesh(this, make_torus_mesh(0.235f, 0.275f, 32, 6), toon, CASE_LIGHT, Vector3(0, 2.1f, 0.062f), Vector3(WALL_CLOCK_HALF_PI, 0, 0), Vector3(1, 1, 1), 0.4f)->set_name("Rim");

	for (int i = 0; i < 12; i++) {
		const float a = static_cast<float>(i) * WALL_CLOCK_PI_F / 6.0f;
		// The marks at twelve, three, six and nine are longer.
		const float length = i % 3 == 0 ? 0.055f : 0.035f;
		add_toon_box(this, toon, Vector3(0.012f, length, 0.01f), Vector3(-0.195f * std::sin(a), 2.1f + 0.195f * std::cos(a), 0.068f), HAND_DARK, Vector3(0, 0, -a));
	}

	// Each hand's box is raised by half its length, so it turns about its end and points to twelve
	// at angle zero. Hour hand, minute hand and hub sit at growing z so that the later ones show
	// in front.
	hour_hand = add_pivot(this, "HourHand", Vector3(0, 2.1f, 0.072f));
	add_toon_box(hour_hand, toon, Vector3(0.026f, 0.125f, 0.012f), Vector3(0, 0.062f, 0), HAND_DARK);
	add_toon_box(hour_hand, toon, Vector3(0.048f, 0.03f, 0.012f), Vector3(0, 0.02f, 0), HAND_DARK);
	minute_hand = add_pivot(this, "MinuteHand", Vector3(0, 2.1f, 0.082f));
	add_toon_box(minute_hand, toon, Vector3(0.017f, 0.195f, 0.012f), Vector3(0, 0.097f, 0), HAND_DARK);
	add_toon_sphere(this, toon, Vector3(0, 2.1f, 0.092f), Color(0.55f, 0.42f, 0.18f), 0.022f);

	pendulum = add_pivot(this, "Pendulum", Vector3(0, 1.74f, 0.03f));
	add_toon_box(pendulum, toon, Vector3(0.012f, 0.34f, 0.012f), Vector3(0, -0.17f, 0), Color(0.42f, 0.36f, 0.28f));
	add_toon_sphere(pendulum, toon, Vector3(0, -0.35f, 0), Color(0.60f, 0.45f, 0.20f), 0.048f);

	tick_stream = make_tick_clip();
	tick_voice = add_voice(this, "TickVoice", tick_stream, TICK_DB, 8.0f);
	tick_voice->set_position(Vector3(0, 2.1f, 0.08f));
}

void WallClock::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_hour_angle"), &WallClock::get_hour_angle);
	ClassDB::bind_method(D_METHOD("get_minute_angle"), &WallClock::get_minute_angle);
	ClassDB::bind_method(D_METHOD("get_pendulum_angle"), &WallClock::get_pendulum_angle);
	ClassDB::bind_method(D_METHOD("get_tick_ready"), &WallClock::get_tick_ready);
}

void WallClock::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			sky.set(find_beside_parent<SkyCycle>(this, "SkyCycle"));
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
