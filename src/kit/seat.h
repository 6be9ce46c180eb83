#pragma once

// The one way a seat holds the player: the swing, the rocking chair, the bench and the hammock take the
// player in on interact, look at them once a frame and let them go on a fresh press of E. A seat knows
// its rider only by the rider's seat fields, so the kit needs none of the player's code: Rider is the
// player's class, which each seat includes.

#include "kit/lookup.h"
#include "kit/node_ref.h"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>

namespace godot {

class AudioStreamPlayer3D;

// The seats poll key E themselves, by its key code or by its place on the keyboard.
bool seat_key_e_down();
bool seat_physical_key_e_down();

// What a player may be doing that keeps a seat from taking them, besides boating, which always does.
enum SeatRefusal : uint32_t {
	SEAT_REFUSES_PHOTO = 1,
	SEAT_REFUSES_LYING = 2,
	SEAT_REFUSES_SITTING = 4,
};

// What a seat's look at its rider found.
enum class SeatWatch {
	EMPTY,
	// Something else took the rider off the seat: the seat let go without touching them.
	LEFT,
	// A fresh press of the key: the seat stands the rider up now.
	STAND_UP,
	HELD,
};

constexpr float SEAT_STAND_UP_COOLDOWN = 0.4f;

// How a ridden seat creaks now and then: each chance plays the voice, when the seat moves enough, at
// pitch 0.92 + pitch_step·d and volume_db, then waits wait + wait_step·d for the next, each d a fresh
// std::rand() % 100 (none for the pitch of a creak not played).
struct SeatCreak {
	float pitch_step;
	float volume_db;
	float wait;
	float wait_step;
};

// One ridden frame of a seat's creaks: r_timer runs down by p_dt, and once it is out the chance comes,
// the voice (if any) played at p_at when p_moving.
void tick_seat_creak(float &r_timer, float p_dt, AudioStreamPlayer3D *p_voice, bool p_moving, const Vector3 &p_at, const SeatCreak &p_creak);

template <class Rider>
class SeatHold {
	NodeRef<Rider> rider;
	// The key in the last frame the seat looked; set when the rider is taken, so the press that seated
	// them cannot also stand them up.
	bool key_latch = false;

public:
	Rider *get() const { return rider.get(); }
	bool is_key_latched() const { return key_latch; }

	// The start of a seat's interact: the seat's sibling "Player" when nobody is held yet and the player
	// is free to sit (not boating, nor doing what p_refusals names), then held. Null, with nothing
	// changed, otherwise.
	Rider *take(const Node *p_seat, uint32_t p_refusals) {
		if (rider.get()) {
			return nullptr;
		}
		Rider *player = find_sibling<Rider>(p_seat, "Player");
		if (!player || player->is_boating || ((p_refusals & SEAT_REFUSES_PHOTO) && player->photo_mode) || ((p_refusals & SEAT_REFUSES_LYING) && player->is_lying) || ((p_refusals & SEAT_REFUSES_SITTING) && player->is_sitting)) {
			return nullptr;
		}
		rider.set(player);
		key_latch = true;
		return player;
	}

	// Once per processed frame, with the key as it is now. A rider counts as seated while sitting, or
	// while lying for a seat that lays them down.
	SeatWatch watch(bool p_key_down, bool p_lying = false) {
		Rider *held = rider.get();
		if (!held) {
			rider.clear();
			return SeatWatch::EMPTY;
		}
		if (!(p_lying ? held->is_lying : held->is_sitting)) {
			rider.clear();
			key_latch = p_key_down;
			return SeatWatch::LEFT;
		}
		const bool fresh = p_key_down && !key_latch;
		key_latch = p_key_down;
		return fresh ? SeatWatch::STAND_UP : SeatWatch::HELD;
	}

	// Seats the rider at p_position facing p_yaw: not boating, sitting, still, the swim propeller hidden.
	void hold(const Vector3 &p_position, float p_yaw) const {
		Rider *held = rider.get();
		if (!held) {
			return;
		}
		held->is_boating = false;
		held->is_sitting = true;
		held->seat_position = p_position;
		held->seat_yaw = p_yaw;
		held->set_velocity(Vector3());
		if (held->swim_propeller) {
			held->swim_propeller->set_visible(false);
		}
	}

	// Stands the rider up at p_position (global), neither sitting nor lying, with the seats' interact
	// cooldown, and lets go.
	void release(const Vector3 &p_position) {
		if (Rider *held = rider.get()) {
			held->set_global_position(p_position);
			held->interact_cooldown = SEAT_STAND_UP_COOLDOWN;
			held->is_sitting = false;
			held->is_lying = false;
		}
		rider.clear();
	}
};

} // namespace godot
