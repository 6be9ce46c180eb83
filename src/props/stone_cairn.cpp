/*
 * Stacks eight stones up front and hides those not yet placed, so using the cairn just reveals a
 * node. stone_count is both the number standing and the index of the next hidden stone. interact
 * sets wobble_time and wobble_stone, and process_frame plays out the rocking from them.
 */
#include "props/stone_cairn.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_placement.h"

#include <cmath>

namespace godot {

namespace {

const Color STONE_COLORS[4] = {
	Color(0.56f, 0.54f, 0.50f),
	Color(0.50f, 0.48f, 0.44f),
	Color(0.60f, 0.58f, 0.54f),
	Color(0.46f, 0.45f, 0.42f),
};

} // namespace

void StoneCairn::_bind_methods() {
	bind_interactable_operations<StoneCairn>();
	ClassDB::bind_method(D_METHOD("get_stone_count"), &StoneCairn::get_stone_count);
	ClassDB::bind_method(D_METHOD("get_additions"), &StoneCairn::get_additions);
}

String StoneCairn::get_prompt() const {
	return String::utf8(stone_count <= 7 ? "按 E 往上放一块石头" : "石堆已经很高了");
}

Vector3 StoneCairn::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.5f, 0);
}

void StoneCairn::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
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

void StoneCairn::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	float height = 0.0f;
	for (int i = 0; i < STONE_SLOTS; i++) {
		// Stones shrink from 0.16 to 0.076 on the way up, and height rises by 0.78 * r each time:
		// stone 1 starts at 0.1248. The small remainders shift them sideways so the pile looks
		// uneven.
		const float r = 0.16f - 0.012f * static_cast<float>(i);
		const Vector3 at(static_cast<float>(i % 3) * 0.01f, height + 0.5f * r, static_cast<float>(i % 2) * 0.01f);
		MeshInstance3D *stone = add_toon_sphere(this, shader, at, STONE_COLORS[i % 4], r);
		stone->set_scale(Vector3(1.25f, 0.55f, 1.0f));
		stone->set_visible(i < stone_count);
		stones[i] = stone;
		height += 0.78f * r;
	}
	wobble_stone = stones[stone_count - 1];

	for (int j = 0; j < 4; j++) {
		const float a = 1.57f * static_cast<float>(j);
		add_toon_sphere(this, shader, Vector3(0.18f * std::cos(a), 0.02f, 0.18f * std::sin(a)), Color(0.32f, 0.46f, 0.24f), 0.03f);
	}
}

void StoneCairn::process_frame(float p_delta) {
	if (wobble_time > 0.0f) {
		wobble_time -= p_delta;
	}
	if (wobble_stone) {
		// The sine runs on elapsed time, so the rocking starts level, while the remaining time
		// scales it: at most 0.128 rad, fading to zero. Past the end theta is 0, which leaves the
		// stone level.
		const float theta = wobble_time > 0.0f ? wobble_time * std::sin((WOBBLE_TIME - wobble_time) * 18.0f) * 0.08f : 0.0f;
		wobble_stone->set_rotation(Vector3(0, 0, theta));
	}
}

void StoneCairn::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// Stops at eight, as stones[8] would be past the array.
	if (stone_count > 7) {
		return;
	}
	if (MeshInstance3D *stone = stones[stone_count]) {
		stone->set_visible(true);
		wobble_stone = stone;
	}
	wobble_time = WOBBLE_TIME;
	stone_count++;
	additions++;
	flash_hint(this, String::utf8("石头轻轻晃了一下 · 又稳住了"), 2.2f, Lookup::FROM_ROOT);
}

} // namespace godot
