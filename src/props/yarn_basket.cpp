/*
 * Puts together a basket of yarn from simple toon meshes and answers the player's touch with a
 * line of text. The ready notification joins the interactables group, builds the meshes and then
 * turns on per-frame processing, which sways the needles. In the editor it stops before all of
 * that, so no meshes are made there. A touch changes nothing but a counter and the hint.
 */
#include "props/yarn_basket.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"

#include <cmath>

namespace godot {

namespace {

const Color BALL_COLORS[3] = {
	Color(0.78f, 0.30f, 0.28f),
	Color(0.90f, 0.72f, 0.30f),
	Color(0.82f, 0.80f, 0.72f),
};

} // namespace

void YarnBasket::_bind_methods() {
	bind_interactable_operations<YarnBasket>();
	ClassDB::bind_method(D_METHOD("get_touches"), &YarnBasket::get_touches);
}

String YarnBasket::get_prompt() const {
	return String::utf8("按 E 摸摸毛线");
}

Vector3 YarnBasket::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.22f, 0);
}

void YarnBasket::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			build();
			// Godot turns processing on by itself for a class that overrides _process, but not for
			// one that handles the notification, so it is asked for here.
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void YarnBasket::build() {
	const Ref<Shader> shader = load_toon_shader();
	add_toon_mesh(this, make_cylinder_mesh(0.2f, 0.16f, 0.18f, 10, 1), shader, Color(0.62f, 0.46f, 0.28f), Vector3(0, 0.09f, 0), Vector3(), Vector3(1, 1, 1), 0.3f);

	// Eight slats 0.7854 rad (45 degrees) apart close the circle. Turning each by -theta points
	// its local x axis outward, so the 0.045 side runs along the radius.
	for (int i = 0; i < 8; i++) {
		const float theta = 0.7854f * static_cast<float>(i);
		add_toon_box(this, shader, Vector3(0.045f, 0.16f, 0.012f), Vector3(0.18f * std::cos(theta), 0.09f, 0.18f * std::sin(theta)), Color(0.56f, 0.41f, 0.25f), Vector3(0, -theta, 0));
	}
	// Three balls stand 120 degrees apart, 0.07 from the middle.
	for (int k = 0; k < 3; k++) {
		const float phi = 2.0944f * static_cast<float>(k);
		const float x = 0.07f * std::cos(phi);
		const float z = 0.07f * std::sin(phi);
		add_toon_sphere(this, shader, Vector3(x, 0.2f, z), BALL_COLORS[k], 0.075f)->set_scale(Vector3(1, 0.85f, 1));
		// Two strands cross on each ball: the second lies 0.015 higher and is turned one radian
		// further.
		for (int s = 0; s < 2; s++) {
			const float fs = static_cast<float>(s);
			add_toon_box(this, shader, Vector3(0.13f, 0.012f, 0.012f), Vector3(x, 0.235f + 0.015f * fs, z), BALL_COLORS[k], Vector3(0, phi + fs, 0.4f));
		}
	}

	// Both needles hang from this pivot, so one rotation sways them together; their positions are
	// relative to it.
	needles = memnew(Node3D);
	needles->set_name("Needles");
	needles->set_position(Vector3(0.05f, 0.22f, 0.02f));
	add_child(needles);
	for (int s = 0; s < 2; s++) {
		const float fs = static_cast<float>(s);
		add_toon_box(needles, shader, Vector3(0.01f, 0.3f, 0.01f), Vector3(0, 0.1f, 0.04f * fs - 0.02f), Color(0.78f, 0.66f, 0.46f), Vector3(0, 0, 0.25f + 0.1f * fs));
	}

	add_toon_box(this, shader, Vector3(0.18f, 0.025f, 0.3f), Vector3(-0.18f, 0.22f, 0.1f), Color(0.56f, 0.68f, 0.78f), Vector3(0.15f, -0.4f, 0));
	// Each link steps out, down and forward, from (-0.22, 0.2, 0.2) to (-0.28, 0.14, 0.29).
	for (int j = 0; j < 4; j++) {
		const float fj = static_cast<float>(j);
		add_toon_box(this, shader, Vector3(0.035f, 0.03f, 0.03f), Vector3(-0.22f - 0.02f * fj, 0.2f - 0.02f * fj, 0.2f + 0.03f * fj), Color(0.72f, 0.82f, 0.88f), Vector3(0.15f, -0.4f, 0));
	}
}

void YarnBasket::process_frame(float p_delta) {
	clock += p_delta;
	if (needles) {
		// The angle comes straight from the clock, so frame rate does not alter the swing: 0.04
		// rad (about 2.3 degrees) each way, once in about 7 seconds.
		needles->set_rotation(Vector3(0, 0.04f * std::sin(0.9f * clock), 0));
	}
}

void YarnBasket::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// Counted whether or not the hint can be shown.
	touches++;
	flash_hint(this, String::utf8("毛线软软的 · 有太阳晒过的味道"), 2.6f, Lookup::FROM_ROOT);
}

} // namespace godot
