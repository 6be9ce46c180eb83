/*
 * Builds a drying rack with hanging fish, a rain cover and a gull, and animates them from a clock
 * and the sky cycle. READY makes all the parts once; each PROCESS sets the fish angles, the
 * cover's visibility and the gull's flight afresh from the current state. A press writes a tip
 * into flip_offset, which process_frame then eases back to zero under the wind sway. In the editor
 * nothing is built, so the part pointers stay null.
 */
#include "props/fish_drying_rack.h"

#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

const Color LEG_WOOD(0.5f, 0.36f, 0.22f);
const Color CORD(0.62f, 0.54f, 0.4f);
const Color GULL_WING(0.88f, 0.88f, 0.84f);

} // namespace

void FishDryingRack::_bind_methods() {
	bind_interactable_operations<FishDryingRack>();
	ClassDB::bind_method(D_METHOD("get_fish_count"), &FishDryingRack::get_fish_count);
	ClassDB::bind_method(D_METHOD("get_flips"), &FishDryingRack::get_flips);
	ClassDB::bind_method(D_METHOD("is_covered"), &FishDryingRack::is_covered);
	ClassDB::bind_method(D_METHOD("is_gull_visible"), &FishDryingRack::is_gull_visible);
}

// Swings up to 0.06 radians either way about every 3.9 seconds; the index shifts the phase so
// neighbouring fish don't move together.
float FishDryingRack::sway_angle(int p_index, float p_clock) {
	return 0.06f * std::sin(1.6f * p_clock + 1.2f * static_cast<float>(p_index));
}

String FishDryingRack::get_prompt() const {
	return String::utf8("按 E 翻一翻鱼干");
}

Vector3 FishDryingRack::get_interact_pos() const {
	return get_global_position() + Vector3(0, 1.25f, 0);
}

// Reads the gull's own flag, which process_frame sets from the weather; false while no gull has
// been built.
bool FishDryingRack::is_gull_visible() const {
	return gull && gull->is_visible();
}

void FishDryingRack::_notification(int p_what) {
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

void FishDryingRack::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);
	// Replaces whatever rotation the scene gave the node. The parts are children, so they turn
	// with it.
	set_rotation(Vector3(0, YAW, 0));

	// Opposite tilts lean each pair of legs together. The leg centred at z = -0.16 has its top
	// near z = 0.02 and its foot near -0.34, and its partner mirrors that, so they cross just
	// under the beam and stand wide at the ground.
	for (const float x : { -0.85f, 0.85f }) {
		add_toon_box(this, shader, Vector3(0.06f, 1.62f, 0.06f), Vector3(x, 0.8f, -0.16f), LEG_WOOD, Vector3(0.22f, 0, 0));
		add_toon_box(this, shader, Vector3(0.06f, 1.62f, 0.06f), Vector3(x, 0.8f, 0.16f), LEG_WOOD, Vector3(-0.22f, 0, 0));
	}
	add_toon_box(this, shader, Vector3(1.95f, 0.06f, 0.06f), Vector3(0, 1.55f, 0), Color(0.46f, 0.33f, 0.2f));
	add_toon_box(this, shader, Vector3(1.8f, 0.01f, 0.01f), Vector3(0, 1.46f, 0), CORD);
	add_toon_box(this, shader, Vector3(1.8f, 0.01f, 0.01f), Vector3(0, 1.43f, 0), CORD);

	build_fish(shader);

	cover = add_toon_box(this, shader, Vector3(2.05f, 0.02f, 0.95f), Vector3(0, 1.5f, 0), Color(0.66f, 0.58f, 0.42f));
	cover->set_visible(false);

	build_gull(shader);
}

// The four fish share one body mesh, one fin mesh and their two materials, so a change to any of
// these shows on all of them.
void FishDryingRack::build_fish(const Ref<Shader> &p_shader) {
	const Ref<SphereMesh> body = make_sphere_mesh(0.09f, 0.2f, 8, 4);
	const Ref<ShaderMaterial> body_skin = make_toon_material(p_shader, Color(0.56f, 0.61f, 0.64f), 0.25f);
	const Ref<BoxMesh> fin = make_box_mesh(Vector3(0.035f, 0.11f, 0.06f));
	const Ref<ShaderMaterial> fin_skin = make_toon_material(p_shader, Color(0.5f, 0.55f, 0.58f), 0.25f);
	for (int i = 0; i < FISH_COUNT; i++) {
		// The pivot sits at the top of the fish and the parts hang below it, so turning the pivot
		// swings the fish from its string instead of spinning it about its middle. The string runs
		// from about 1.4 to 1.525 and so passes both cords.
		Node3D *pivot = memnew(Node3D);
		pivot->set_name(String("Fish") + String::num_int64(i));
		// Gives x = -0.62, -0.21, 0.2 and 0.61, all within the cords, which end at 0.9 either
		// side.
		pivot->set_position(Vector3(0.41f * static_cast<float>(i) - 0.62f, 1.4f, 0.01f));
		add_child(pivot);
		fish[i] = pivot;

		add_material_mesh(pivot, body, body_skin, Vector3(0, -0.12f, 0))->set_scale(Vector3(0.64f, 1.05f, 0.4f));
		add_material_mesh(pivot, fin, fin_skin, Vector3(-0.035f, -0.27f, 0), Vector3(0, 0, 0.75f));
		add_material_mesh(pivot, fin, fin_skin, Vector3(0.035f, -0.27f, 0), Vector3(0, 0, -0.75f));
		add_toon_box(pivot, p_shader, Vector3(0.012f, 0.07f, 0.04f), Vector3(0, -0.13f, -0.055f), Color(0.48f, 0.53f, 0.56f), Vector3(0.35f, 0, 0));
		add_toon_sphere(pivot, p_shader, Vector3(0, -0.06f, 0.038f), Color(0.12f, 0.12f, 0.11f), 0.012f);
		add_toon_box(pivot, p_shader, Vector3(0.012f, 0.13f, 0.012f), Vector3(0, 0.06f, 0), Color(0.6f, 0.54f, 0.42f));
	}
}

void FishDryingRack::build_gull(const Ref<Shader> &p_shader) {
	gull = memnew(Node3D);
	gull->set_name("Gull");
	gull->set_position(Vector3(0, 2.6f, 0));
	// Stays hidden until process_frame has found a sky with fair weather.
	gull->set_visible(false);
	add_child(gull);
	add_toon_sphere(gull, p_shader, Vector3(), Color(0.94f, 0.94f, 0.9f), 0.1f)->set_scale(Vector3(1.5f, 0.7f, 0.7f));
	add_toon_box(gull, p_shader, Vector3(0.34f, 0.02f, 0.11f), Vector3(-0.2f, 0.04f, 0), GULL_WING, Vector3(0, 0, 0.18f));
	add_toon_box(gull, p_shader, Vector3(0.34f, 0.02f, 0.11f), Vector3(0.2f, 0.04f, 0), GULL_WING, Vector3(0, 0, -0.18f));
	add_toon_box(gull, p_shader, Vector3(0.07f, 0.012f, 0.01f), Vector3(0.16f, 0, 0), Color(0.94f, 0.7f, 0.26f));
}

void FishDryingRack::process_frame(float p_delta) {
	clock += p_delta;
	const SkyCycle *weather = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	// No sky means no rain, so the cover stays off; the gull asks for the sky itself and stays
	// away without one.
	const float rain = weather ? weather->rain_amount : 0.0f;

	covered = rain > 0.3f;
	if (cover) {
		cover->set_visible(covered);
	}

	for (int i = 0; i < FISH_COUNT; i++) {
		flip_offset[i] = ease_toward(flip_offset[i], 0.0f, FLIP_RETURN_RATE, p_delta);
		if (fish[i]) {
			// The angle is set outright, not added to the last one. Right after a press it is at
			// most 0.35 + 0.06 = 0.41 radians.
			fish[i]->set_rotation(Vector3(0, 0, flip_offset[i] + sway_angle(i, clock)));
		}
	}

	if (!gull) {
		return;
	}
	// Cover and gull have different rain limits, so at a rain amount of 0.4 the cover is out and
	// the gull still flies, provided there is little snow.
	const bool fair = weather && weather->snow_amount < 0.3f && rain < 0.5f;
	gull->set_visible(fair);
	if (fair) {
		// One circle takes about 11.4 seconds, at a radius of 1.4 and a height between 2.45 and
		// 2.75 in the rack's frame. The clock runs on in bad weather, so the gull returns further
		// along its path, not where it vanished.
		const float a = 0.55f * clock;
		gull->set_position(Vector3(1.4f * std::cos(a), 2.6f + 0.15f * std::sin(1.7f * clock), 1.4f * std::sin(a)));
		gull->set_rotation(Vector3(0, -a, 0.18f * std::sin(6.0f * clock)));
	}
}

void FishDryingRack::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	flips++;
	for (int i = 0; i < FISH_COUNT; i++) {
		// Assigned, not added, so quick repeated presses restart the tip without piling up a
		// larger angle.
		flip_offset[i] = FLIP_TIP;
		if (fish[i]) {
			// Shows the tip at once; the next process_frame starts easing it back and adds the
			// sway again.
			fish[i]->set_rotation(Vector3(0, 0, FLIP_TIP));
		}
	}
	flash_hint(this, String::utf8("把鱼干翻了个面 · 湖风一吹，腥香里带点松木味"), 2.8f, Lookup::FROM_ROOT);
}

} // namespace godot
