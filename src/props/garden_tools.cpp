/*
 * Describes a still group of tools as a list of decor pieces and hands it to build_decor_set once,
 * at ready and outside the editor. Parts that share a shape and colour are grouped into one multi
 * piece with a list of poses, so a new part of the same kind is one more pose.
 */
#include "props/garden_tools.h"

#include "kit/editor.h"
#include "kit/mesh.h"

#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

constexpr float GARDEN_TOOLS_HALF_PI = 1.57079632679f;

std::vector<DecorPiece> garden_tools_pieces() {
	std::vector<DecorPiece> pieces;
	pieces.push_back(decor_box(Vector3(0.5f, 0.06f, 0.34f), Color(0.54f, 0.38f, 0.24f), Vector3(0, 0.42f, 0)));
	pieces.push_back(decor_box(Vector3(0.46f, 0.22f, 0.3f), Color(0.58f, 0.42f, 0.28f), Vector3(0, 0.55f, 0)));
	// A cylinder stands along y, so the quarter turn about z lays the wheel's axle along x. Radius
	// 0.16 at height 0.17 leaves its rim 0.01 above the ground.
	pieces.push_back(decor_cylinder(0.16f, 0.16f, 0.06f, 10, Color(0.26f, 0.24f, 0.22f), 0.2f, Vector3(0, 0.17f, 0.22f), Vector3(0, 0, GARDEN_TOOLS_HALF_PI)));

	pieces.push_back(decor_multi("Handles", decor_block(Vector3(1, 1, 1), Color(0.56f, 0.4f, 0.24f), 0.2f, Vector3()),
			decor_poses({
					{ Vector3(0.03f, 0.03f, 0.5f), Vector3(0.35f, 0, 0), Vector3(0, 0.42f, -0.36f) },
					{ Vector3(0.03f, 0.03f, 0.5f), Vector3(0.35f, 0, 0), Vector3(0, 0.42f, -0.46f) },
					{ Vector3(0.025f, 0.85f, 0.025f), Vector3(0, 0, 0.18f), Vector3(-0.55f, 0.42f, 0.1f) },
					{ Vector3(0.025f, 0.85f, 0.025f), Vector3(0, 0, -0.14f), Vector3(-0.3f, 0.42f, 0.18f) },
					{ Vector3(0.025f, 0.8f, 0.025f), Vector3(0, 0, 0.1f), Vector3(-0.05f, 0.4f, 0.24f) },
			})));

	// The crossbar sits on the top end of the first long handle: half of 0.85, tilted by 0.18 from
	// (-0.55, 0.42), ends near (-0.63, 0.84).
	std::vector<DecorPose> heads = { { Vector3(0.26f, 0.03f, 0.03f), Vector3(), Vector3(-0.63f, 0.84f, 0.1f) } };
	// The fork's five tines hang from its crossbar.
	for (int k = 0; k < 5; k++) {
		// Tines run from x -0.75 to -0.51 in steps of 0.06, centred on the crossbar's -0.63.
		heads.push_back({ Vector3(0.012f, 0.008f, 0.1f), Vector3(), Vector3(-0.75f + 0.06f * static_cast<float>(k), 0.84f, 0.1f) });
	}
	heads.push_back({ Vector3(0.14f, 0.2f, 0.02f), Vector3(0, 0, -0.14f), Vector3(-0.24f, 0.06f, 0.18f) });
	heads.push_back({ Vector3(0.18f, 0.03f, 0.05f), Vector3(0, 0, 0.1f), Vector3(0.02f, 0.05f, 0.24f) });
	pieces.push_back(decor_multi("MetalHeads", decor_block(Vector3(1, 1, 1), Color(0.52f, 0.54f, 0.56f), 0.2f, Vector3()), decor_poses(heads)));

	std::vector<Transform3D> packets;
	for (int k = 0; k < 4; k++) {
		const float step = static_cast<float>(k);
		// Each packet stands 0.1 further along z and is turned 0.2 radians more, up to 0.6. Height
		// 0.07 is half a packet, so they rest on the ground.
		packets.push_back(posed_transform(Vector3(0, 0.2f * step, 0), Vector3(1, 1, 1), Vector3(0.42f, 0.07f, 0.18f + 0.1f * step)));
	}
	pieces.push_back(decor_multi("SeedPackets", decor_block(Vector3(0.1f, 0.14f, 0.03f), Color(0.88f, 0.76f, 0.52f), 0.2f, Vector3()), packets));
	return pieces;
}

} // namespace

void GardenTools::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_item_types"), &GardenTools::get_item_types);
}

void GardenTools::_notification(int p_what) {
	if (p_what == NOTIFICATION_READY && !in_editor()) {
		build_decor_set(this, garden_tools_pieces(), DecorStand::ON_GROUND);
	}
}

} // namespace godot
