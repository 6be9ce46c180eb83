/*
 * Runs a swaying bed that the player can lie in. At ready it settles on the terrain and builds the
 * posts, ropes and a separate Fabric node; interact asks seat for the player and lays them down.
 * Each frame step sways the fabric first, then asks seat whether the rider stays or gets up. The
 * rider's pose is taken from the fabric, so that order keeps the body on the cloth.
 */
#include "props/hammock.h"

#include "entities/player/player.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/input.hpp>

#include <cmath>

namespace godot {

namespace {

const Color POST(0.32f, 0.21f, 0.11f);
const Color CAP(0.42f, 0.29f, 0.15f);
const Color CLOTH(0.78f, 0.68f, 0.50f);
const Color HAMMOCK_ROPE(0.80f, 0.72f, 0.54f);
// Where the dismounted player stands, from the hammock's origin along world axes.
const Vector3 STEP_OFF(0, 0.02f, 1.4f);

} // namespace

void Hammock::_bind_methods() {
	bind_interactable_operations<Hammock>();
	ClassDB::bind_method(D_METHOD("is_ridden"), &Hammock::is_ridden);
	ClassDB::bind_method(D_METHOD("get_fabric_pos"), &Hammock::get_fabric_pos);
}

String Hammock::get_prompt() const {
	// No prompt while someone lies here, since the hint from interact already tells how to get
	// off.
	return is_ridden() ? String() : String::utf8("按 E 躺进吊床");
}

Vector3 Hammock::get_interact_pos() const {
	return get_global_position() + Vector3(0, 1.0f, 0);
}

Vector3 Hammock::get_fabric_pos() const {
	return fabric ? fabric->get_global_position() : get_global_position();
}

void Hammock::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			terrain.set(find_terrain(this, Lookup::SIBLING, true));
			snap_to_terrain(this, terrain.get(), 0.02f);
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

void Hammock::build() {
	const Ref<Shader> shader = load_toon_shader();
	for (float side : { -1.0f, 1.0f }) {
		add_toon_box(this, shader, Vector3(0.16f, 1.75f, 0.16f), Vector3(1.35f * side, 0.87f, 0), POST);
		add_toon_box(this, shader, Vector3(0.30f, 0.10f, 0.30f), Vector3(1.35f * side, 1.76f, 0), CAP);
	}
	fabric = memnew(Node3D);
	fabric->set_name("Fabric");
	// The cloth has its own node so that step can sway it while posts and ropes stay still.
	fabric->set_position(Vector3(0, 0.92f, 0));
	add_child(fabric);
	const float pi = static_cast<float>(Math_PI);
	for (int i = 0; i < 9; i++) {
		// Nine slats follow half a sine wave: the ends stay level with the node and the middle
		// one, at x 0, hangs 0.1 lower. The tilt is the slope of that curve, about -0.15 radians
		// at the first slat.
		const float a = static_cast<float>(i) * pi / 8.0f;
		add_toon_box(fabric, shader, Vector3(0.23f, 0.03f, 0.58f), Vector3(-1.05f + 0.2625f * static_cast<float>(i), -0.1f * std::sin(a), 0), CLOTH, Vector3(0, 0, -0.1f * pi * std::cos(a) / 2.1f));
	}
	// This length and angle join the post at (-1.35, 1.55) to the cloth's end at (-1.05, 0.92);
	// the next rope mirrors it. Moving a post or the cloth means working both out again.
	add_toon_box(this, shader, Vector3(0.6977822f, 0.022f, 0.022f), Vector3(-1.2f, 1.235f, 0), HAMMOCK_ROPE, Vector3(0, 0, -1.126377f));
	add_toon_box(this, shader, Vector3(0.6977822f, 0.022f, 0.022f), Vector3(1.2f, 1.235f, 0), HAMMOCK_ROPE, Vector3(0, 0, -2.015216f));
}

// Uses the player and the fabric unchecked, so callers test both first. Boating and sitting are
// cleared to leave lying as the one pose.
void Hammock::pose_rider(Player *p_player) const {
	p_player->is_lying = true;
	p_player->is_boating = false;
	p_player->is_sitting = false;
	p_player->lie_yaw = static_cast<float>(Math_PI) / 2.0f;
	p_player->lie_position = fabric->get_global_position() + Vector3(0, 0.1f, 0);
}

void Hammock::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	Player *player = seat.take(this, SEAT_REFUSES_PHOTO | SEAT_REFUSES_SITTING);
	// No player means the seat was not taken, so neither the director nor the hint is told.
	if (!player) {
		return;
	}
	if (fabric) {
		pose_rider(player);
	}
	call_if_present(find_sibling<Node>(this, "GameDirector"), "on_hammock_lay");
	flash_hint(this, String::utf8("吊床轻轻晃 · 再按 E 下来"), 3.0f, Lookup::SIBLING);
}

void Hammock::step(float p_delta) {
	sway_time += p_delta;
	const float t = sway_time;
	if (fabric) {
		// Swings 0.035 either way around 0.92, the height set in build; change both together.
		fabric->set_position(Vector3(0, 0.92f + 0.035f * std::sin(1.3f * t), 0));
		fabric->set_rotation(Vector3(0.02f * std::sin(0.9f * t), 0, 0.015f * std::sin(1.1f * t)));
	}

	const SeatWatch watched = seat.watch(seat_physical_key_e_down(), true);
	if (watched == SeatWatch::STAND_UP) {
		seat.release(get_global_position() + STEP_OFF);
		// Leaves before the pose below, which would lay the released player down again.
		return;
	}
	if (watched == SeatWatch::HELD && fabric) {
		// Repeated every frame, because the fabric has just moved.
		pose_rider(seat.get());
	}
}

} // namespace godot
