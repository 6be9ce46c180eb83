/*
 * Builds a plant stand from a list of decor pieces and then sways its trailing vine. Repeated
 * shapes form multi-instance rows, posed by size, rotation and position. Rows that reuse the plain
 * box or hang from the vine's pivot refer to an earlier row by the number decor_row returned, so
 * that row has to be added first. Building fills in the vine pointer, and advance rotates that one
 * node each frame.
 */
#include "props/plant_stand.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

constexpr int FLOWER_COUNT = 3;

Vector3 uniform(float p_scale) {
	return Vector3(p_scale, p_scale, p_scale);
}

// A leaf or a flower head: a unit ball of few faces, sized by its instance.
DecorPiece plant_stand_blob(const Color &p_color, float p_rim) {
	// Radius 1 and height 2 make a pose's scale the half-size: a scale of 0.112 gives a leaf 0.224
	// long.
	return decor_sphere(1.0f, 2.0f, 6, 3, p_color, p_rim, Vector3());
}

std::vector<DecorPiece> plant_stand_pieces(Node3D **r_vine) {
	std::vector<DecorPiece> pieces;
	// Posts, boards and flower stems share one plain box with the engine's default material.
	const int unit_box = decor_row(pieces, decor_multi("StandPosts", decor_bare_box(Vector3(1, 1, 1)), decor_poses({
																											   { Vector3(0.08f, 1.2f, 0.08f), Vector3(), Vector3(-0.48f, 0.6f, 0) },
																											   { Vector3(0.08f, 1.2f, 0.08f), Vector3(), Vector3(0.48f, 0.6f, 0) },
																									   })));
	std::vector<DecorPose> boards;
	for (int i = 0; i < 3; i++) {
		// Board centres are at 0.3, 0.66 and 1.02; with a thickness of 0.04 the tops are at 0.32,
		// 0.68 and 1.04. The pot heights are worked out from these, so moving a board means moving
		// its pots, leaves and flowers too.
		boards.push_back({ Vector3(1.08f, 0.04f, 0.34f), Vector3(), Vector3(0, 0.3f + 0.36f * static_cast<float>(i), 0) });
	}
	pieces.push_back(decor_multi("StandBoards", unit_box, decor_poses(boards)));
	// Each pot stands on its board: its centre is three quarters of its scale above the board's top.
	pieces.push_back(decor_multi("Pots", decor_cylinder(1.0f, 0.78f, 1.5f, 9, Color(0.68f, 0.42f, 0.28f), 0.2f, Vector3()), decor_poses({
																																	{ uniform(0.085f), Vector3(), Vector3(-0.32f, 0.38375f, 0) },
																																	{ uniform(0.09f), Vector3(), Vector3(0.30f, 0.3875f, 0) },
																																	{ uniform(0.08f), Vector3(), Vector3(-0.25f, 0.74f, 0) },
																																	{ uniform(0.045f), Vector3(), Vector3(0.14f, 0.71375f, 0) },
																																	{ uniform(0.045f), Vector3(), Vector3(0.27f, 0.71375f, 0) },
																																	{ uniform(0.045f), Vector3(), Vector3(0.40f, 0.71375f, 0) },
																																	{ uniform(0.1f), Vector3(), Vector3(0, 1.115f, 0) },
																															})));
	std::vector<DecorPose> leaves;
	for (int i = 0; i < 6; i++) {
		// Steps of a sixth of a turn around the first pot, with odd leaves 0.03 higher than even
		// ones.
		const float a = 1.047f * static_cast<float>(i);
		leaves.push_back({ Vector3(0.042f, 0.112f, 0.0245f), Vector3(0.5f, a, 0.3f), Vector3(-0.32f + 0.08f * std::cos(a), 0.48f + 0.03f * static_cast<float>(i % 2), 0.08f * std::sin(a)) });
	}
	for (int j = 0; j < 3; j++) {
		for (int i = 0; i < 5; i++) {
			const float a = 1.2566f * static_cast<float>(i);
			// The centres 0.14, 0.27 and 0.40 repeat the x of the three small pots and must move
			// with them.
			leaves.push_back({ Vector3(0.0192f, 0.0384f, 0.016f), Vector3(0.7f, a, 0), Vector3(0.14f + 0.13f * static_cast<float>(j) + 0.028f * std::cos(a), 0.77f, 0.028f * std::sin(a)) });
		}
	}
	for (int i = 0; i < 4; i++) {
		const float a = 1.5708f * static_cast<float>(i) + 0.3f;
		leaves.push_back({ Vector3(0.07f, 0.15f, 0.025f), Vector3(0.4f, a, 0.4f), Vector3(0.08f * std::cos(a), 1.3f, 0.08f * std::sin(a)) });
	}
	pieces.push_back(decor_multi("Leaves", plant_stand_blob(Color(0.30f, 0.50f, 0.22f), 0.2f), decor_poses(leaves)));

	const int vine = decor_row(pieces, decor_pivot("TrailingVine", Vector3(0.3f, 0.52f, 0)).kept_in(r_vine));
	for (int i = 0; i < 5; i++) {
		const float step = static_cast<float>(i);
		// Offsets are from the pivot, so one rotation swings the whole chain, its far end most.
		// Pieces 0.16 long, stepping down by 0.08, overlap and leave no gaps; the last is at
		// (0.08, -0.32, 0.16).
		const Vector3 at(0.02f * step, -0.08f * step, 0.04f * step);
		pieces.push_back(decor_block(Vector3(0.012f, 0.16f, 0.012f), Color(0.30f, 0.52f, 0.24f), 0.35f, at, Vector3(0, 0, 0.12f * step)).on(vine));
		pieces.push_back(decor_sphere(0.03f, 0.06f, 16, 8, Color(0.32f, 0.54f, 0.26f), 0.35f, at - Vector3(0.03f, 0, 0)).on(vine));
	}

	std::vector<DecorPose> stems;
	std::vector<DecorPose> heads;
	for (int k = 0; k < FLOWER_COUNT; k++) {
		// 2.1 radians is close to a third of a turn, which spreads the three flowers round the pot
		// at x = -0.25.
		const float c = std::cos(2.1f * static_cast<float>(k));
		const float s = std::sin(2.1f * static_cast<float>(k));
		stems.push_back({ Vector3(0.02f, 0.2f, 0.02f), Vector3(0, 0, 0.2f * c), Vector3(-0.25f + 0.03f * c, 0.88f, 0.03f * s) });
		heads.push_back({ uniform(0.045f), Vector3(), Vector3(-0.25f + 0.05f * c, 0.99f, 0.05f * s) });
	}
	pieces.push_back(decor_multi("FlowerStems", unit_box, decor_poses(stems)));
	pieces.push_back(decor_multi("Flowers", plant_stand_blob(Color(0.86f, 0.40f, 0.44f), 0.25f), decor_poses(heads)));
	return pieces;
}

} // namespace

void PlantStand::advance(float p_delta) {
	anim_time += p_delta;
	// Two sines of unequal rate make the sway irregular, and it stays within 0.13 radians. At 1 s
	// it is 0.1 * 0.932 + 0.03 * 0.427, about 0.106.
	sway = 0.1f * std::sin(1.2f * anim_time) + 0.03f * std::sin(2.7f * anim_time);
	if (vine) {
		vine->set_rotation(Vector3(0.5f * sway, 0, sway));
	}
}

void PlantStand::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &PlantStand::get_item_types);
	ClassDB::bind_method(D_METHOD("get_sway"), &PlantStand::get_sway);
}

void PlantStand::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// Runs before processing starts, so that vine is filled in by the first call to
			// advance.
			build_decor_set(this, plant_stand_pieces(&vine), DecorStand::ON_GROUND);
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
