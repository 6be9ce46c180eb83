/*
 * Builds a static woodpile with a chopping block, an axe and a crate, then toggles a slab of snow
 * on top. All meshes are made once on READY, with the logs placed through log_position. After that
 * each PROCESS only compares the sky cycle's snow amount with a threshold and shows or hides the
 * slab. In the editor nothing is built.
 */
#include "props/firewood_stack.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <cmath>

namespace godot {

namespace {

const Color FIREWOOD_STACK_POST_WOOD(0.42f, 0.3f, 0.19f);
const Color CRATE_SIDE(0.5f, 0.34f, 0.21f);
const Vector3 AXE_TILT(0, 0, -0.28f);

} // namespace

// Expects an index from 0 to LOG_COUNT - 1 and does not clamp it. The steps of 0.12 along x and
// 0.115 upwards just clear the log diameter of 0.11, and the z terms make the ends uneven. Log 10
// is layer 1, place 2: x = 0.24 - 0.42 + 0.055 = -0.125 and y = 0.18.
Vector3 FirewoodStack::log_position(int p_index) {
	const int d = p_index / LOGS_PER_LAYER;
	const int i = p_index % LOGS_PER_LAYER;
	const float x = 0.12f * static_cast<float>(i) - 0.42f + (d == 1 ? 0.055f : 0.0f);
	const float y = 0.065f + 0.115f * static_cast<float>(d);
	const float z = 0.02f * static_cast<float>((d + i) % 3) + 0.02f * std::sin(1.7f * static_cast<float>(p_index));
	return Vector3(x, y, z);
}

int FirewoodStack::get_log_count() const {
	return LOG_COUNT;
}

// Constant because the axe is modelled in place and nothing here moves it.
bool FirewoodStack::is_axe_embedded() const {
	return true;
}

bool FirewoodStack::is_snow_covered() const {
	return snow_covered;
}

void FirewoodStack::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_log_count"), &FirewoodStack::get_log_count);
	ClassDB::bind_method(D_METHOD("is_axe_embedded"), &FirewoodStack::is_axe_embedded);
	ClassDB::bind_method(D_METHOD("is_snow_covered"), &FirewoodStack::is_snow_covered);
}

void FirewoodStack::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
			// A missing sky counts as no snow, and an amount of exactly 0.35 leaves the pile bare.
			snow_covered = cycle && cycle->snow_amount > 0.35f;
			if (snow_cap) {
				snow_cap->set_visible(snow_covered);
			}
		} break;
		default:
			break;
	}
}

void FirewoodStack::build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	add_toon_box(this, toon, Vector3(0.07f, 0.52f, 0.07f), Vector3(-0.55f, 0.26f, 0), FIREWOOD_STACK_POST_WOOD);
	add_toon_box(this, toon, Vector3(0.07f, 0.52f, 0.07f), Vector3(0.55f, 0.26f, 0), FIREWOOD_STACK_POST_WOOD);

	// The whole pile is one multi-mesh with one material: a single draw.
	Ref<MultiMesh> logs;
	logs.instantiate();
	logs->set_transform_format(MultiMesh::TRANSFORM_3D);
	logs->set_mesh(make_cylinder_mesh(0.055f, 0.055f, 0.46f, 8, 1));
	logs->set_instance_count(LOG_COUNT);
	// A cylinder mesh stands along y; a quarter turn about x lays it along z, so the round ends
	// face front and back.
	const Basis lying(Vector3(1, 0, 0), static_cast<float>(Math_PI) / 2);
	for (int n = 0; n < LOG_COUNT; n++) {
		logs->set_instance_transform(n, Transform3D(lying, log_position(n)));
	}
	MultiMeshInstance3D *pile = memnew(MultiMeshInstance3D);
	pile->set_name("Logs");
	pile->set_multimesh(logs);
	pile->set_material_override(make_toon_material(toon, Color(0.55f, 0.4f, 0.26f), 0.35f));
	add_child(pile);

	add_toon_mesh(this, make_cylinder_mesh(0.2f, 0.23f, 0.36f, 10, 1), toon, Color(0.48f, 0.34f, 0.22f), Vector3(-0.92f, 0.18f, 0.3f), Vector3(), Vector3(1, 1, 1), 0.4f);

	// The tilt swings the handle's lower end to about x = -0.93, y = 0.23, under the block's top
	// at 0.36, so the axe looks sunk into the wood. The head uses the same tilt to stay square to
	// the handle.
	add_toon_box(this, toon, Vector3(0.03f, 0.52f, 0.03f), Vector3(-0.86f, 0.48f, 0.3f), Color(0.62f, 0.46f, 0.28f), AXE_TILT);
	add_toon_box(this, toon, Vector3(0.16f, 0.07f, 0.035f), Vector3(-0.99f, 0.28f, 0.3f), Color(0.34f, 0.35f, 0.36f), AXE_TILT);
	add_toon_box(this, toon, Vector3(0.3f, 0.05f, 0.24f), Vector3(0.86f, 0.025f, 0.32f), Color(0.46f, 0.32f, 0.2f));
	add_toon_box(this, toon, Vector3(0.3f, 0.16f, 0.03f), Vector3(0.86f, 0.1f, 0.44f), CRATE_SIDE);
	add_toon_box(this, toon, Vector3(0.3f, 0.16f, 0.03f), Vector3(0.86f, 0.1f, 0.2f), CRATE_SIDE);
	// Each stick lies 0.035 above the last, with small shifts and a growing turn so they look
	// tossed in. The last, k = 3, lies at y = 0.195, turned by 0.3 radians.
	for (int k = 0; k < 4; k++) {
		const float fk = static_cast<float>(k);
		add_toon_box(this, toon, Vector3(0.22f, 0.025f, 0.025f), Vector3(0.86f + 0.02f * static_cast<float>(k % 2), 0.09f + 0.035f * fk, 0.3f + 0.03f * static_cast<float>(k % 3)), Color(0.66f, 0.5f, 0.32f), Vector3(0, 0.15f * (fk - 1), 0));
	}
	// The top logs reach 0.295 + 0.055 = 0.35 and the slab's underside is at 0.3625, so it clears
	// them. Its ends run slightly into the posts, which leaves no gap there.
	snow_cap = add_toon_box(this, toon, Vector3(1.06f, 0.045f, 0.3f), Vector3(0, 0.385f, 0), Color(0.94f, 0.96f, 0.98f));
	snow_cap->set_visible(false);
}

} // namespace godot
