/*
 * Simulates a swing as a damped pendulum that a seated player drives. On ready the node settles on
 * the terrain, looks up the sky and builds a fixed frame plus a pivot that carries ropes and seat;
 * after that advance runs once per process frame. interact takes the seat and starts the pump, and
 * advance then watches for the rider leaving, moves the angle, turns the pivot and places the
 * player on the seat, in that order, so the player follows the current frame's angle. Glowing
 * beads on the frame show on dry nights, ridden or not.
 */
#include "props/swing_set.h"

#include "entities/player/player.h"
#include "kit/clips.h"
#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const Color SWING_SET_DARK_WOOD(0.40f, 0.27f, 0.14f);
const Color SWING_SET_MID_WOOD(0.54f, 0.39f, 0.22f);
const Color SWING_SET_ROPE(0.78f, 0.70f, 0.52f);

constexpr float SWING_SET_PI_F = 3.14159265358979f;
// Distance from pivot to seat centre. It has to match the y of the seat plank in _build, or the
// rider floats above or sinks below it.
constexpr float SEAT_DROP = 1.53f;
constexpr float SEAT_TO_PLAYER = 0.3f;
// Pump amplitudes in radians. At the 0.12 per second used in advance, going from start to maximum
// takes (0.55 - 0.16) / 0.12 = 3.25 s.
constexpr float PUMP_START = 0.16f;
constexpr float PUMP_MAX = 0.55f;
constexpr float CREAK_MIN_SPEED = 0.25f;
const SeatCreak SWING_SET_CREAK = { 0.0012f, -19.0f, 2.6f, 0.012f };
constexpr float SWING_SET_HINT_SECONDS = 3.0f;

} // namespace

ClipSamples SwingSet::synth_creak() {
	float low = 0.0f;
	return synth_samples(CREAK_FRAMES, [&low](int64_t p_i) {
		const float t = clip_time(p_i);
		const float n = lcg_index_noise(static_cast<uint32_t>(p_i));
		// A one-pole low-pass that carries its state between samples; subtracting it from the
		// noise below leaves the scratchy high part.
		low += (n - low) * 0.08f;
		const float f = 320.0f + 180.0f * std::sin(3.0f * SWING_SET_PI_F * t);
		const float tone = std::sin(2.0f * SWING_SET_PI_F * f * t);
		const float s = (n - low) * 0.8f + 0.25f * tone;
		// Stays at 1 until 0.33 s, is 0.5 at 0.39 s and reaches 0 at 0.45 s. Later samples would
		// go negative and are silenced in the next line.
		const float release = std::min((0.45f - t) / 0.12f, 1.0f);
		const float envelope = release < 0.0f ? 0.0f : std::min(t / 0.03f, 1.0f) * release;
		return sample_scaled_clamp(s * envelope * 0.5f, 10000.0f);
	});
}

Ref<AudioStreamWAV> SwingSet::make_creak_clip() {
	return make_clip_stream(synth_creak(), false);
}

void SwingSet::_build() {
	const Ref<Shader> toon = load_toon_shader();
	const struct {
		Vector3 size;
		Vector3 position;
		Vector3 rotation;
		Color color;
	} frame[] = {
		{ Vector3(0.13f, 2.65f, 0.13f), Vector3(0, 1.32f, -1.05f), Vector3(), SWING_SET_DARK_WOOD },
		{ Vector3(0.1f, 1.55f, 0.1f), Vector3(-0.55f, 0.78f, -1.05f), Vector3(0, 0, 0.62f), SWING_SET_DARK_WOOD },
		{ Vector3(0.1f, 1.55f, 0.1f), Vector3(0.55f, 0.78f, -1.05f), Vector3(0, 0, -0.62f), SWING_SET_DARK_WOOD },
		{ Vector3(0.13f, 2.65f, 0.13f), Vector3(0, 1.32f, 1.05f), Vector3(), SWING_SET_DARK_WOOD },
		{ Vector3(0.1f, 1.55f, 0.1f), Vector3(-0.55f, 0.78f, 1.05f), Vector3(0, 0, 0.62f), SWING_SET_DARK_WOOD },
		{ Vector3(0.1f, 1.55f, 0.1f), Vector3(0.55f, 0.78f, 1.05f), Vector3(0, 0, -0.62f), SWING_SET_DARK_WOOD },
		{ Vector3(0.16f, 0.16f, 2.45f), Vector3(0, 2.63f, 0), Vector3(), SWING_SET_MID_WOOD },
	};
	for (const auto &piece : frame) {
		add_toon_box(this, toon, piece.size, piece.position, piece.color, piece.rotation);
	}

	// Sits at the height of the top beam, so turning it about Z swings its children along X. The
	// ropes are 1.52 long and centred at -0.76, which puts their upper ends exactly on the pivot.
	pivot = memnew(Node3D);
	pivot->set_name("SwingPivot");
	pivot->set_position(Vector3(0, 2.6f, 0));
	add_child(pivot);
	const struct {
		Vector3 size;
		Vector3 position;
		Color color;
	} swinging[] = {
		{ Vector3(0.025f, 1.52f, 0.025f), Vector3(0, -0.76f, -0.55f), SWING_SET_ROPE },
		{ Vector3(0.025f, 1.52f, 0.025f), Vector3(0, -0.76f, 0.55f), SWING_SET_ROPE },
		{ Vector3(0.56f, 0.09f, 0.64f), Vector3(0, -1.53f, 0), SWING_SET_MID_WOOD },
		{ Vector3(0.56f, 0.05f, 0.08f), Vector3(0, -1.46f, -0.3f), SWING_SET_DARK_WOOD },
		{ Vector3(0.56f, 0.05f, 0.08f), Vector3(0, -1.46f, 0.3f), SWING_SET_DARK_WOOD },
	};
	for (const auto &piece : swinging) {
		add_toon_box(pivot, toon, piece.size, piece.position, piece.color);
	}

	_build_glows();

	creak_stream = take_clip_stream(creak_job, &SwingSet::synth_creak, false);
	creak_player = add_voice(this, "SwingCreak", creak_stream, -19.0f, 22.0f);
}

// The beads share one mesh and one material, so a change to glow_material shows on all of them.
// They start hidden until _update_glows finds a suitable night.
void SwingSet::_build_glows() {
	Ref<SphereMesh> bead = make_sphere_mesh(0.025f, 0.05f, 8, 5);
	glow_material.instantiate();
	glow_material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	glow_material->set_albedo(Color(0.95f, 1.0f, 0.55f, 1.0f));
	glow_material->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
	glow_material->set_emission(Color(0.85f, 1.0f, 0.4f, 1.0f));
	glow_material->set_emission_energy_multiplier(2.2f);
	bead->set_material(glow_material);
	for (int i = 0; i < GLOW_COUNT; i++) {
		MeshInstance3D *glow = memnew(MeshInstance3D);
		glow->set_name(String("SwingGlow") + String::num_int64(i));
		glow->set_mesh(bead);
		// Integer division pairs the beads by height and parity picks the post: bead 3 sits at
		// 1.15 + 0.42 = 1.57 on the +Z side.
		glow->set_position(Vector3(0, 1.15f + 0.42f * static_cast<float>(i / 2), i % 2 == 0 ? -1.08f : 1.08f));
		glow->set_visible(false);
		add_child(glow);
		glows[i] = glow;
	}
}

void SwingSet::_update_glows() {
	SkyCycle *weather = sky.get();
	// With no sky the beads keep the visibility they had.
	if (!weather) {
		return;
	}
	// Snow weighs less than rain: alone it puts the beads out from about 0.43, rain from 0.3.
	const bool lit = weather->get_night_factor() > 0.5f && weather->rain_amount + 0.7f * weather->snow_amount < 0.3f;
	for (int i = 0; i < GLOW_COUNT; i++) {
		MeshInstance3D *glow = glows[i];
		if (!glow) {
			continue;
		}
		glow->set_visible(lit);
		if (lit) {
			// Pulses between 0.7 and 1.2, with a phase step per bead so that they do not beat
			// together.
			const float scale = 0.95f + 0.25f * std::sin(1.6f * clock + 1.7f * static_cast<float>(i));
			glow->set_scale(Vector3(scale, scale, scale));
		}
	}
}

int SwingSet::get_glow_visible_count() const {
	int count = 0;
	for (const MeshInstance3D *glow : glows) {
		// Reads each bead's own flag, so a hidden parent does not lower the count.
		count += glow && glow->is_visible() ? 1 : 0;
	}
	return count;
}

// Seat centre in world space, following the pivot's current angle. It dereferences pivot
// unchecked, so callers must make sure that _build has run.
Vector3 SwingSet::_seat_point() const {
	return pivot->get_global_transform().xform(Vector3(0, -SEAT_DROP, 0));
}

void SwingSet::_apply_seat_pose() const {
	seat.hold(_seat_point() - Vector3(0, SEAT_TO_PLAYER, 0), SEAT_YAW);
}

void SwingSet::_stand_up() {
	// World +Z, not the swing's own facing: the player lands outside the front frame as it stands.
	seat.release(get_global_position() + Vector3(0, 0.02f, 1.35f));
	// Only the pump is reset; angle and angular_velocity stay, so the empty swing goes on and dies
	// down by damping.
	pump_amplitude = 0.0f;
}

String SwingSet::get_prompt() const {
	// Empty while ridden, because getting off is handled by the key watch in advance and not by
	// interact.
	return seat.get() ? String() : String::utf8("按 E 荡秋千");
}

Vector3 SwingSet::get_interact_pos() const {
	return get_global_position() + Vector3(0, 1.15f, 0);
}

float SwingSet::get_interact_distance() const {
	return 2.8f;
}

bool SwingSet::requires_line_of_sight() const {
	return false;
}

void SwingSet::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// A refused seat returns before any state changes, so the swing's motion is left alone.
	if (!seat.take(this, SEAT_REFUSES_PHOTO)) {
		return;
	}
	if (pivot) {
		_apply_seat_pose();
	}
	pump_amplitude = PUMP_START;
	angular_velocity = 0.6f;
	pump_phase = 0.0f;
	call_if_present(find_sibling<Node>(this, "GameDirector"), "on_swing_ridden");
	flash_hint(this, String::utf8("荡起来了 · 再按 E 下来"), SWING_SET_HINT_SECONDS, Lookup::SIBLING);
}

void SwingSet::advance(float p_dt) {
	clock += p_dt;
	_update_glows();

	const SeatWatch watched = seat.watch(seat_key_e_down());
	// Here the pump is reset without a release, while STAND_UP goes through _stand_up, which also
	// places the player. Both skip the pendulum for this frame.
	if (watched == SeatWatch::LEFT) {
		pump_amplitude = 0.0f;
		return;
	}
	if (watched == SeatWatch::STAND_UP) {
		_stand_up();
		return;
	}
	const Player *player = seat.get();
	if (player) {
		pump_amplitude = std::min(pump_amplitude + 0.12f * p_dt, PUMP_MAX);
	}

	// Velocity is updated first and the angle then uses the new value, which keeps the oscillation
	// from gaining energy as it would with the old one. Small free swings take about 2.1 s, since
	// the square root of 9 gives 3 rad/s.
	angular_velocity += p_dt * (-9.0f * std::sin(angle) - 0.55f * angular_velocity);
	angle += p_dt * angular_velocity;
	if (player) {
		const float target = pump_amplitude * std::sin(pump_phase);
		pump_phase += 1.55f * p_dt;
		// With a rider the angle is pulled toward the pump's sine wave, which takes about 4 s per
		// cycle at 1.55 rad/s, so the pump sets the rhythm over the free pendulum.
		angle = ease_exp(angle, target, 2.6f, p_dt);
		// Once per frame, whatever the frame's length.
		angular_velocity *= 0.92f;
	}

	if (!pivot) {
		return;
	}
	pivot->set_rotation(Vector3(0, 0, angle));
	if (!player) {
		return;
	}
	_apply_seat_pose();
	// Reached only with a rider, so an empty swing makes no creak. The sound is placed 1.4 above
	// the seat, near the beam.
	tick_seat_creak(creak_timer, p_dt, creak_player, std::abs(angular_velocity) > CREAK_MIN_SPEED, _seat_point() + Vector3(0, 1.4f, 0), SWING_SET_CREAK);
}

void SwingSet::_bind_methods() {
	bind_interactable_operations<SwingSet>();
	ClassDB::bind_method(D_METHOD("get_angle"), &SwingSet::get_angle);
	ClassDB::bind_method(D_METHOD("is_ridden"), &SwingSet::is_ridden);
	ClassDB::bind_method(D_METHOD("is_creak_ready"), &SwingSet::is_creak_ready);
	ClassDB::bind_method(D_METHOD("get_glow_visible_count"), &SwingSet::get_glow_visible_count);
}

void SwingSet::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				creak_job.start(&SwingSet::synth_creak);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			snap_to_terrain(this, find_terrain(this, Lookup::SIBLING, true), 0.02f);
			sky.set(find_sibling<SkyCycle>(this, "SkyCycle"));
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
