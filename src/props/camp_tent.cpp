/*
 * Builds the tent from boxes at READY and then animates its door flaps and lantern every frame.
 * The sky's night factor is the one outside input: lantern_level() turns it into a 0 to 1 level
 * that drives both the light and the glow of the lantern's material. Without a sky the level is 0,
 * so the lantern stays at its daytime look while the flaps still sway.
 */
#include "props/camp_tent.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <cmath>

namespace godot {

namespace {

const Color POLE(0.4f, 0.28f, 0.15f);
const Color CANVAS(0.74f, 0.68f, 0.52f);
const Color ROPE(0.78f, 0.72f, 0.56f);

// Each leg runs from its foot (±0.78, 0.02) up to the ridge (0, 1.55): length √(0.78² + 1.53²), rolled by
// π − atan(0.78/1.53). Each guy rope runs from the ridge's end to a stake at (±1.25, 0.02, ±1.55); it is
// rolled toward the stake only, its length counting the 0.5 m along z as well.
constexpr float LEG_LENGTH = 1.7173525f;
constexpr float LEG_ROLL = 2.6701326f;
constexpr float ROPE_LENGTH = 2.038f;
constexpr float ROPE_ROLL = 2.4565754f;

} // namespace

void CampTent::_bind_methods() {}

float CampTent::lantern_level(float p_night_factor) {
	// The ramp is linear in between: a night factor of 0.45 gives (0.45 − 0.25) / 0.4 = 0.5.
	return Math::clamp((p_night_factor - 0.25f) / 0.4f, 0.0f, 1.0f);
}

void CampTent::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// Both the sky and the ground are looked up among the siblings, which needs a parent.
			if (get_parent()) {
				sky.set(find_neighbour<SkyCycle>(this, "SkyCycle", Lookup::SIBLING));
				snap_to_ground(this, Lookup::SIBLING, 0.01f);
			}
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

void CampTent::build() {
	const Ref<Shader> toon = load_toon_shader();

	add_toon_box(this, toon, Vector3(0.07f, 0.07f, 2.45f), Vector3(0, 1.55f, 0), POLE);
	for (const float z : { -1.05f, 1.05f }) {
		// A box is placed by its centre, so each leg sits at the midpoint of foot and ridge: (0 +
		// 0.78) / 2 = 0.39 and (0.02 + 1.55) / 2 = 0.785. The mirrored side takes the opposite
		// roll.
		add_toon_box(this, toon, Vector3(0.06f, LEG_LENGTH, 0.06f), Vector3(-0.39f, 0.785f, z), POLE, Vector3(0, 0, LEG_ROLL));
		add_toon_box(this, toon, Vector3(0.06f, LEG_LENGTH, 0.06f), Vector3(0.39f, 0.785f, z), POLE, Vector3(0, 0, -LEG_ROLL));
	}
	// The 1.72 m side is the slope. Half of it, rolled by −2.04, reaches about 0.39 across and
	// 0.77 up, so the sheet runs from the ridge to the foot of the leg. The other side's −1.1 is
	// the mirrored slope, as 2.04 is about π − 1.1.
	add_toon_box(this, toon, Vector3(1.72f, 0.03f, 2.22f), Vector3(-0.39f, 0.78f, 0), CANVAS, Vector3(0, 0, -2.04f));
	add_toon_box(this, toon, Vector3(1.72f, 0.03f, 2.22f), Vector3(0.39f, 0.78f, 0), CANVAS, Vector3(0, 0, -1.1f));
	add_toon_box(this, toon, Vector3(1.5f, 1.5f, 0.03f), Vector3(0, 0.75f, -1.1f), Color(0.6f, 0.54f, 0.4f));

	// The pivot lies on the flap's top edge and the cloth hangs half its height, 0.39, below it.
	// Turning the pivot therefore swings the flap from the top instead of spinning it about its
	// middle.
	flap_left = add_pivot(this, "FlapL", Vector3(-0.26f, 1.42f, 1.06f));
	add_toon_box(flap_left, toon, Vector3(0.46f, 0.78f, 0.02f), Vector3(0, -0.39f, 0), CANVAS);
	flap_right = add_pivot(this, "FlapR", Vector3(0.26f, 1.42f, 1.06f));
	add_toon_box(flap_right, toon, Vector3(0.46f, 0.78f, 0.02f), Vector3(0, -0.39f, 0), CANVAS);

	Node3D *bedroll = add_pivot(this, "Bedroll", Vector3(0, 0, 0.06f));
	add_toon_box(bedroll, toon, Vector3(0.72f, 0.07f, 1.42f), Vector3(0, 0.05f, 0), Color(0.36f, 0.46f, 0.34f));
	add_toon_box(bedroll, toon, Vector3(0.54f, 0.1f, 0.28f), Vector3(0, 0.1f, -0.52f), Color(0.9f, 0.84f, 0.7f));

	Node3D *lantern = add_pivot(this, "TentLantern", Vector3(0, 1.36f, 0.98f));
	add_toon_box(lantern, toon, Vector3(0.02f, 0.18f, 0.02f), Vector3(0, 0.09f, 0), POLE);
	add_toon_box(lantern, toon, Vector3(0.14f, 0.03f, 0.14f), Vector3(), POLE);
	lantern_material.instantiate();
	lantern_material->set_albedo(Color(1.0f, 0.8f, 0.48f));
	lantern_material->set("emission_enabled", true);
	lantern_material->set("emission", Color(1.0f, 0.68f, 0.32f));
	// The same 0.22 is the base in process_frame(), so the glow does not jump on the first frame.
	lantern_material->set("emission_energy_multiplier", 0.22f);
	add_material_mesh(lantern, make_box_mesh(Vector3(0.11f, 0.14f, 0.11f)), lantern_material, Vector3(0, -0.09f, 0));
	tent_light = memnew(OmniLight3D);
	tent_light->set_name("TentLight");
	tent_light->set_color(Color(1.0f, 0.7f, 0.36f));
	tent_light->set_param(Light3D::PARAM_RANGE, 4.0f);
	tent_light->set_param(Light3D::PARAM_ENERGY, 0.0f);
	tent_light->set_visible(false);
	tent_light->set_position(Vector3(0, -0.09f, 0));
	lantern->add_child(tent_light);

	for (const float z : { -1.3f, 1.3f }) {
		// The centre is again a midpoint: half of 1.25 across, and z 1.3 between 1.05 at the tent
		// and 1.55 at the stake.
		add_toon_box(this, toon, Vector3(0.012f, ROPE_LENGTH, 0.012f), Vector3(-0.625f, 0.785f, z), ROPE, Vector3(0, 0, ROPE_ROLL));
		add_toon_box(this, toon, Vector3(0.012f, ROPE_LENGTH, 0.012f), Vector3(0.625f, 0.785f, z), ROPE, Vector3(0, 0, -ROPE_ROLL));
	}
}

void CampTent::process_frame(float p_delta) {
	time += p_delta;
	if (flap_left) {
		// The angle stays between −0.15 and −0.05, and the right flap mirrors it, so the lower
		// edges remain parted. Different speeds and a phase offset keep the two from swinging in
		// step.
		flap_left->set_rotation(Vector3(0, 0, -0.1f + 0.05f * std::sin(1.1f * time)));
	}
	if (flap_right) {
		flap_right->set_rotation(Vector3(0, 0, 0.1f - 0.05f * std::sin(1.3f * time + 0.6f)));
	}
	const SkyCycle *cycle = sky.get();
	const float n = cycle ? lantern_level(cycle->get_night_factor()) : 0.0f;
	if (tent_light) {
		// The slow flicker moves the full-night energy between about 0.51 and 0.61.
		tent_light->set_param(Light3D::PARAM_ENERGY, (0.9f + 0.08f * std::sin(7.0f * time)) * 0.62f * n);
		// The light is hidden below a level of 0.03, a night factor of about 0.26, where its
		// energy would hardly show.
		tent_light->set_visible(n > 0.03f);
	}
	if (lantern_material.is_valid()) {
		lantern_material->set_emission_energy_multiplier(0.22f + 1.5f * n);
	}
}

} // namespace godot
