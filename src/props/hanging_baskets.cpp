/*
 * Describes a rod with planted baskets as a list of pieces, has it built once on ready, and from
 * then on moves the vines alone. The list carries the address of each slot in vines along with its
 * pivot, which is how advance gets nodes to turn. All vines share one sway value, so they swing
 * together.
 */
#include "props/hanging_baskets.h"

#include "kit/editor.h"
#include "kit/mesh.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

constexpr int LEAVES_PER_BASKET = 6;
constexpr int FLOWERS_PER_BASKET = 3;

std::vector<DecorPiece> hanging_baskets_pieces(Node3D **r_vines) {
	static const char *const VINE_NAMES[HangingBaskets::BASKET_COUNT] = { "Vine0", "Vine1", "Vine2" };
	std::vector<DecorPiece> pieces = {
		decor_box(Vector3(1.5f, 0.06f, 0.06f), Color(0.42f, 0.38f, 0.32f), Vector3()),
	};
	std::vector<Transform3D> leaves;
	std::vector<Transform3D> flowers;
	for (int b = 0; b < HangingBaskets::BASKET_COUNT; b++) {
		// Gives -0.5, 0 and 0.5, which keeps the baskets centred under the 1.5 long rod.
		const float x = 0.5f * static_cast<float>(b) - 0.5f;
		pieces.push_back(decor_box(Vector3(0.02f, 0.28f, 0.02f), Color(0.36f, 0.34f, 0.30f), Vector3(x, -0.15f, 0)));
		pieces.push_back(decor_cylinder(0.16f, 0.1f, 0.16f, 10, Color(0.62f, 0.46f, 0.28f), 0.2f, Vector3(x, -0.38f, 0)));
		for (int j = 0; j < LEAVES_PER_BASKET; j++) {
			// 1.047 is close to a sixth of a full turn, so six leaves close the ring; the flowers
			// use a third of a turn for three.
			const float a = 1.047f * static_cast<float>(j);
			leaves.push_back(Transform3D(Basis::from_scale(Vector3(0.04f, 0.04f, 0.04f)), Vector3(x + 0.1f * std::cos(a), -0.28f, 0.1f * std::sin(a))));
		}
		for (int j = 0; j < FLOWERS_PER_BASKET; j++) {
			const float a = 2.094f * static_cast<float>(j);
			flowers.push_back(Transform3D(Basis::from_scale(Vector3(0.035f, 0.035f, 0.035f)), Vector3(x + 0.07f * std::cos(a), -0.25f, 0.07f * std::sin(a))));
		}
		// The pivot goes in ahead of its parts because on(vine) needs the row returned here.
		// Positions of those parts count from the pivot, not from the rod.
		const int vine = decor_row(pieces, decor_pivot(VINE_NAMES[b], Vector3(x, -0.45f, 0)).kept_in(&r_vines[b]));
		for (int k = 0; k < 4; k++) {
			// The remainders make the vine zigzag: x and z run (0, 0), (0.02, 0.02), (0, 0.04),
			// (0.02, 0). Each 0.16 long piece sits 0.08 below the last, so neighbours overlap and
			// leave no gap.
			const Vector3 at(0.02f * static_cast<float>(k % 2), -0.08f * static_cast<float>(k), 0.02f * static_cast<float>(k % 3));
			pieces.push_back(decor_box(Vector3(0.012f, 0.16f, 0.012f), Color(0.30f, 0.48f, 0.22f), at, Vector3(0, 0, 0.1f * static_cast<float>(k))).on(vine));
			pieces.push_back(decor_sphere(0.028f, 0.056f, 16, 8, Color(0.34f, 0.52f, 0.26f), 0.35f, at - Vector3(0.02f, 0, 0)).on(vine));
		}
	}
	// Leaves and flowers share one green ball; only their size and height tell them apart.
	const int foliage = decor_row(pieces, decor_multi("BasketLeaves", decor_sphere(1.0f, 2.0f, 6, 3, Color(0.30f, 0.50f, 0.22f), 0.2f, Vector3()), leaves));
	pieces.push_back(decor_multi("BasketFlowers", foliage, flowers));
	return pieces;
}

} // namespace

void HangingBaskets::advance(float p_delta) {
	anim_time += p_delta;
	// Two sines of unrelated speed keep the breeze from looking regular. Their sum stays within
	// 0.09 radians, about 5 degrees.
	sway = 0.07f * std::sin(1.1f * anim_time) + 0.02f * std::sin(2.3f * anim_time);
	for (Node3D *vine : vines) {
		if (vine) {
			vine->set_rotation(Vector3(0.5f * sway, 0, sway));
		}
	}
}

void HangingBaskets::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &HangingBaskets::get_item_types);
	ClassDB::bind_method(D_METHOD("get_sway"), &HangingBaskets::get_sway);
}

void HangingBaskets::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build_decor_set(this, hanging_baskets_pieces(vines), DecorStand::AS_PLACED);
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
