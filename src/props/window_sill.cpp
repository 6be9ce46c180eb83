/*
 * Lists the dressing of a sill as decor pieces and gives that list, with three numbers, to one
 * constant candle set. Both the node's notifications and flame_scale go through that constant, so
 * they work from the same numbers. Each sill lends its own flame and clock to notify.
 */
#include "props/window_sill.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>

#include <cmath>

namespace godot {

namespace {

std::vector<DecorPiece> window_sill_pieces(MeshInstance3D **r_flame) {
	std::vector<DecorPiece> pieces = {
		decor_box(Vector3(1.15f, 0.05f, 0.28f), Color(0.60f, 0.44f, 0.26f), Vector3()),
		decor_box(Vector3(1.15f, 0.04f, 0.03f), Color(0.48f, 0.33f, 0.19f), Vector3(0, -0.04f, 0.12f)),
	};
	for (int i = 0; i < 3; i++) {
		const float k = static_cast<float>(i);
		// The pots stand at x = -0.32, -0.08 and 0.16, which leaves the ends free for the candle
		// at -0.48 and the jar at 0.38.
		const float x = -0.32f + 0.24f * k;
		pieces.push_back(decor_cylinder(0.06f, 0.045f, 0.085f, 9, Color(0.72f, 0.40f, 0.24f), 0.2f, Vector3(x, 0.07f, 0)));
		pieces.push_back(decor_cylinder(0.05f, 0.05f, 0.012f, 9, Color(0.30f, 0.22f, 0.14f), 0.2f, Vector3(x, 0.112f, 0)));
		for (int j = 0; j < 4; j++) {
			// 1.57 is about a quarter turn, so four leaves ring the pot; adding k turns each plant
			// differently.
			const float a = 1.57f * static_cast<float>(j) + k;
			pieces.push_back(decor_ball(0.035f, Color(0.32f + 0.04f * k, 0.50f, 0.24f), Vector3(x + 0.03f * std::cos(a), 0.15f + 0.02f * static_cast<float>(j % 2), 0.03f * std::sin(a)), Vector3(1, 1.6f, 0.45f), Vector3(0, a, 0.35f)));
		}
		// This x is the middle pot's own -0.08, written out, so it must follow any change in the
		// spacing.
		if (i == 1) {
			pieces.push_back(decor_ball(0.018f, Color(0.96f, 0.94f, 0.88f), Vector3(-0.08f, 0.20f, 0)));
		}
	}

	pieces.push_back(decor_jar(0.05f, 0.045f, 0.13f, 10, Color(0.70f, 0.86f, 0.90f, 0.45f), Vector3(0.38f, 0.09f, 0)));
	const Color balls[3] = { Color(0.35f, 0.62f, 0.60f), Color(0.50f, 0.44f, 0.70f), Color(0.76f, 0.80f, 0.52f) };
	for (int k = 0; k < 3; k++) {
		const float a = 2.1f * static_cast<float>(k);
		pieces.push_back(decor_ball(0.02f, balls[k], Vector3(0.38f + 0.018f * std::cos(a), 0.045f, 0.018f * std::sin(a))));
	}
	pieces.push_back(decor_cylinder(0.02f, 0.023f, 0.11f, 8, Color(0.94f, 0.90f, 0.78f), 0.2f, Vector3(-0.48f, 0.08f, 0)));
	pieces.push_back(decor_candle(0.013f, 0.04f, Vector3(-0.48f, 0.16f, 0)).kept_in(r_flame));
	return pieces;
}

const DecorCandleSet WINDOW_SILL_CANDLE = { window_sill_pieces, 3.14159f, 6.7f, 12.3f };

} // namespace

void WindowSill::_bind_methods() {
	bind_decor_candle_set<WindowSill>();
}

void WindowSill::_notification(int p_what) {
	WINDOW_SILL_CANDLE.notify(this, p_what, flame, clock);
}

Vector3 WindowSill::flame_scale(float p_clock) {
	return WINDOW_SILL_CANDLE.flame_scale(p_clock);
}

} // namespace godot
