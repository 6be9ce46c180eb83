/*
 * Builds a chair whose wooden parts all hang under one pivot node, and rocks that pivot while a
 * player sits in it. Interacting claims the seat; from then on each frame checks whether the
 * player has left or wants up, eases the tilt, and writes the seat pose from the tilted pivot. An
 * empty chair settles back to level through the same easing. The creak clip is begun on entering
 * the tree and collected when the parts are built at READY.
 */
#include "props/rocking_chair.h"

#include "entities/player/player.h"
#include "kit/clips.h"
#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/basis.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const Color ROCKING_CHAIR_DARK_WOOD(0.32f, 0.21f, 0.11f);
const Color ROCKING_CHAIR_MID_WOOD(0.44f, 0.30f, 0.16f);
const Color ROCKING_CHAIR_LIGHT_WOOD(0.58f, 0.42f, 0.24f);

constexpr float ROCKING_CHAIR_PI_F = 3.14159265358979f;
// In radians, a little over one degree: near the upright middle of the swing the chair is silent.
constexpr float CREAK_MIN_ANGLE = 0.02f;
const SeatCreak ROCKING_CHAIR_CREAK = { 0.0015f, -21.0f, 3.2f, 0.02f };
constexpr float HINT_SECONDS = 3.0f;

} // namespace

// The noise depends only on the sample index, so the clip comes out the same each time. The low
// value carries over from sample to sample, so the samples have to be made in order.
ClipSamples RockingChair::synth_creak() {
	float low = 0.0f;
	return synth_samples(CREAK_FRAMES, [&low](int64_t p_i) {
		const float t = clip_time(p_i);
		const float n = lcg_index_noise(static_cast<uint32_t>(p_i));
		// A running average that follows the slow part of the noise; subtracting it below leaves
		// the dry, scratchy part.
		low += (n - low) * 0.07f;
		// Starts at 300, peaks at 420 near 0.14 s and has dropped to almost 180 by 0.4 s.
		const float f = 300.0f + 120.0f * std::sin(2.0f * ROCKING_CHAIR_PI_F * 1.8f * t);
		const float tone = std::sin(2.0f * ROCKING_CHAIR_PI_F * f * t);
		const float s = (n - low) * 0.7f + 0.22f * tone;
		// Full volume until 0.28 s, then a straight fade to nothing at 0.4 s; at 0.34 s it is at
		// half. Past 0.4 s the value turns negative, and the next line holds it at silence instead
		// of letting it flip the wave.
		const float release = std::min((0.4f - t) / 0.12f, 1.0f);
		const float envelope = release < 0.0f ? 0.0f : std::min(t / 0.03f, 1.0f) * release;
		return sample_scaled_clamp(s * envelope * 0.5f, 10000.0f);
	});
}

Ref<AudioStreamWAV> RockingChair::make_creak_clip() {
	return make_clip_stream(synth_creak(), false);
}

void RockingChair::_build() {
	const Ref<Shader> toon = load_toon_shader();
	// The pivot sits at the chair's own origin, at floor level, so turning it about x tips the
	// whole chair over its runners. The chair node itself never tilts, which keeps its yaw usable
	// for the seat and for standing up.
	rocker = memnew(Node3D);
	rocker->set_name("Rocker");
	add_child(rocker);
	const struct {
		Vector3 size;
		Vector3 position;
		Vector3 rotation;
		Color color;
	} pieces[] = {
		{ Vector3(0.07f, 0.035f, 0.9f), Vector3(-0.25f, 0.035f, 0), Vector3(), ROCKING_CHAIR_DARK_WOOD },
		{ Vector3(0.07f, 0.035f, 0.9f), Vector3(0.25f, 0.035f, 0), Vector3(), ROCKING_CHAIR_DARK_WOOD },
		{ Vector3(0.055f, 0.42f, 0.055f), Vector3(-0.22f, 0.24f, 0.18f), Vector3(), ROCKING_CHAIR_MID_WOOD },
		{ Vector3(0.055f, 0.42f, 0.055f), Vector3(-0.22f, 0.24f, -0.18f), Vector3(), ROCKING_CHAIR_MID_WOOD },
		{ Vector3(0.055f, 0.42f, 0.055f), Vector3(0.22f, 0.24f, 0.18f), Vector3(), ROCKING_CHAIR_MID_WOOD },
		{ Vector3(0.055f, 0.42f, 0.055f), Vector3(0.22f, 0.24f, -0.18f), Vector3(), ROCKING_CHAIR_MID_WOOD },
		{ Vector3(0.5f, 0.06f, 0.44f), Vector3(0, 0.45f, 0), Vector3(), ROCKING_CHAIR_LIGHT_WOOD },
		{ Vector3(0.5f, 0.58f, 0.06f), Vector3(0, 0.74f, -0.21f), Vector3(-0.12f, 0, 0), ROCKING_CHAIR_LIGHT_WOOD },
		{ Vector3(0.5f, 0.07f, 0.05f), Vector3(0, 1.02f, -0.25f), Vector3(), ROCKING_CHAIR_MID_WOOD },
		{ Vector3(0.055f, 0.05f, 0.38f), Vector3(-0.27f, 0.58f, -0.02f), Vector3(), ROCKING_CHAIR_MID_WOOD },
		{ Vector3(0.045f, 0.16f, 0.045f), Vector3(-0.27f, 0.5f, 0.16f), Vector3(), ROCKING_CHAIR_DARK_WOOD },
		{ Vector3(0.055f, 0.05f, 0.38f), Vector3(0.27f, 0.58f, -0.02f), Vector3(), ROCKING_CHAIR_MID_WOOD },
		{ Vector3(0.045f, 0.16f, 0.045f), Vector3(0.27f, 0.5f, 0.16f), Vector3(), ROCKING_CHAIR_DARK_WOOD },
	};
	for (const auto &piece : pieces) {
		add_toon_box(rocker, toon, piece.size, piece.position, piece.color, piece.rotation);
	}
	// Two slats across the backrest, at heights 0.68 and 0.83.
	for (int i = 0; i < 2; i++) {
		add_toon_box(rocker, toon, Vector3(0.46f, 0.05f, 0.035f), Vector3(0, 0.68f + 0.15f * static_cast<float>(i), -0.225f), ROCKING_CHAIR_MID_WOOD);
	}

	// Collects the job started on ENTER_TREE, which Godot sends before READY. The voice hangs on
	// the chair, not on the rocker.
	creak_stream = take_clip_stream(creak_job, &RockingChair::synth_creak, false);
	creak_player = add_voice(this, "ChairCreak", creak_stream, -21.0f, 18.0f);
}

// Needs the rocker to exist; both callers check that first.
void RockingChair::_apply_seat_pose() const {
	// The seat point follows the rocker's tilt; the yaw is the chair's own, untilted.
	seat.hold(rocker->get_global_transform().xform(Vector3(0, 0.52f, 0)), get_global_rotation().y);
}

// Puts the player one metre ahead along the chair's +z, the side away from the backrest. Only the
// yaw is used, so the tilt of the moment does not change the landing spot.
void RockingChair::_stand_up() {
	const Vector3 ahead = Basis(Vector3(0, 1, 0), get_global_rotation().y).xform(Vector3(0, 0.02f, 1.0f));
	seat.release(get_global_position() + ahead);
}

String RockingChair::get_prompt() const {
	return seat.get() ? String() : String::utf8("按 E 坐摇椅");
}

Vector3 RockingChair::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.7f, 0);
}

float RockingChair::get_interact_distance() const {
	return 2.4f;
}

bool RockingChair::requires_line_of_sight() const {
	return false;
}

void RockingChair::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// The seat can refuse; then nothing has changed and no hint is shown.
	if (!seat.take(this, SEAT_REFUSES_PHOTO | SEAT_REFUSES_LYING)) {
		return;
	}
	// Posed at once, so the player does not wait for the next advance to be placed.
	if (rocker) {
		_apply_seat_pose();
	}
	flash_hint(this, String::utf8("摇椅慢慢晃 · 再按 E 起身"), HINT_SECONDS, Lookup::SIBLING);
}

// The order matters: the seat is checked before anything is written to the player, and the rocker
// is turned before the seat pose is read from it.
void RockingChair::advance(float p_dt) {
	rock_time += p_dt;
	const SeatWatch watched = seat.watch(seat_key_e_down());
	// The player is already out of the seat, so there is nobody to put down. The tilt stays for
	// this frame and eases back from the next one.
	if (watched == SeatWatch::LEFT) {
		return;
	}
	if (watched == SeatWatch::STAND_UP) {
		_stand_up();
		return;
	}
	const Player *player = seat.get();

	// Swings up to 0.075 radians (about 4.3 degrees) each way, once in about four seconds. The
	// clock also runs while the chair is empty, so a player may sit down at any point of the sine;
	// the easing turns that jump in the target into a smooth start.
	const float target = player ? 0.075f * std::sin(1.55f * rock_time) : 0.0f;
	angle = ease_exp(angle, target, 3.0f, p_dt);
	if (!rocker) {
		return;
	}
	rocker->set_rotation(Vector3(angle, 0, 0));
	// An empty chair still settles to level above, but it makes no sound and its creak timer
	// stands still.
	if (!player) {
		return;
	}
	_apply_seat_pose();
	tick_seat_creak(creak_timer, p_dt, creak_player, std::abs(angle) > CREAK_MIN_ANGLE, get_global_position() + Vector3(0, 0.5f, 0), ROCKING_CHAIR_CREAK);
}

void RockingChair::_bind_methods() {
	bind_interactable_operations<RockingChair>();
	ClassDB::bind_method(D_METHOD("is_ridden"), &RockingChair::is_ridden);
	ClassDB::bind_method(D_METHOD("get_angle"), &RockingChair::get_angle);
	ClassDB::bind_method(D_METHOD("get_creak_ready"), &RockingChair::get_creak_ready);
}

void RockingChair::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				creak_job.start(&RockingChair::synth_creak);
			}
		} break;
		case NOTIFICATION_READY: {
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
