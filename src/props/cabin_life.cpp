/*
 * Dresses the neighbouring Homestead with a chimney, glowing windows, a porch lamp, rain panes and
 * winter pieces, and drives them from the weather. The pieces become children of the Homestead,
 * while this node keeps pointers and materials to animate them. Each frame update() reads rain,
 * snow and night from the SkyCycle, eases its own levels toward them, and writes the results to
 * lights, materials and smoke. Because the pieces belong to another node, the dressed reference
 * has to be checked before a kept pointer is used.
 */
#include "props/cabin_life.h"

#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/light3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <cmath>

namespace godot {

// Positions are in the Homestead's frame. Entries 0 and 1 must stay the two front windows: the
// glazing bars and the curtains are built for those indices alone, at depths that fit the front
// wall. The last vector of an entry points out of the house and decides on which side the rain
// pane lies.
const CabinLife::CabinWindow CabinLife::WINDOWS[WINDOW_COUNT] = {
	{ Vector3(-2.4f, 2.0f, 3.6f), Vector3(1.05f, 0.92f, 0.03f), Vector3(0, 0, 1) },
	{ Vector3(2.6f, 2.0f, 3.6f), Vector3(1.05f, 0.92f, 0.03f), Vector3(0, 0, 1) },
	{ Vector3(-4.2f, 2.0f, 0.3f), Vector3(0.03f, 0.92f, 1.05f), Vector3(-1, 0, 0) },
	{ Vector3(1.6f, 2.0f, -3.62f), Vector3(1.05f, 0.92f, 0.03f), Vector3(0, 0, -1) },
};

namespace {

const Color WARM_GLASS(1.0f, 0.8f, 0.48f);

// An emissive pane or flame whose energy the cabin turns up and down.
Ref<StandardMaterial3D> make_glow_material(const Color &p_albedo, const Color &p_emission, float p_energy) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_albedo(p_albedo);
	// The energy multiplier shows only with this feature on; without it the glass would stay dull
	// at night.
	material->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
	material->set_emission(p_emission);
	material->set_emission_energy_multiplier(p_energy);
	return material;
}

OmniLight3D *add_hidden_light(Node *p_parent, const char *p_name, const Vector3 &p_position, const Color &p_color, float p_range) {
	OmniLight3D *light = memnew(OmniLight3D);
	light->set_name(p_name);
	light->set_position(p_position);
	light->set_color(p_color);
	light->set_param(Light3D::PARAM_RANGE, p_range);
	// Starts dark and hidden; update() shows the light once the evening glow passes 0.02.
	light->set_param(Light3D::PARAM_ENERGY, 0.0f);
	light->set_visible(false);
	p_parent->add_child(light);
	return light;
}

MeshInstance3D *add_named_mesh(Node *p_parent, const String &p_name, const Ref<PrimitiveMesh> &p_mesh, const Ref<Material> &p_material, const Vector3 &p_position) {
	MeshInstance3D *mesh = add_material_mesh(p_parent, p_mesh, p_material, p_position);
	mesh->set_name(p_name);
	return mesh;
}

} // namespace

void CabinLife::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_window_glow_energy", "index"), &CabinLife::get_window_glow_energy);
	ClassDB::bind_method(D_METHOD("get_porch_energy"), &CabinLife::get_porch_energy);
	ClassDB::bind_method(D_METHOD("get_smoke_enabled"), &CabinLife::get_smoke_enabled);
	ClassDB::bind_method(D_METHOD("get_smoke_amount"), &CabinLife::get_smoke_amount);
	ClassDB::bind_method(D_METHOD("get_roof_snow_level"), &CabinLife::get_roof_snow_level);
	ClassDB::bind_method(D_METHOD("get_frost_level"), &CabinLife::get_frost_level);
	ClassDB::bind_method(D_METHOD("get_icicle_level"), &CabinLife::get_icicle_level);
	ClassDB::bind_method(D_METHOD("get_icicle_count"), &CabinLife::get_icicle_count);
	ClassDB::bind_method(D_METHOD("get_wreath_sway"), &CabinLife::get_wreath_sway);
}

void CabinLife::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// Both lookups search among siblings, so they need a parent. Processing starts even
			// when nothing was found, because the levels move without a house.
			if (get_parent()) {
				sky.set(find_neighbour<SkyCycle>(this, "SkyCycle", Lookup::SIBLING));
				build();
			}
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			update(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void CabinLife::build() {
	Node3D *home = find_neighbour<Node3D>(this, "Homestead", Lookup::SIBLING);
	if (!home) {
		return;
	}
	// Set only once a Homestead is found. update() and some getters take it as proof that the kept
	// pointers still lead to living nodes, so a build step that stores a pointer belongs after
	// this line.
	dressed.set(home);
	const Ref<Shader> shader = load_toon_shader();
	build_chimney(home, shader);
	build_windows(home, shader);
	build_porch_lamp(home, shader);
	build_frost(home);
	build_rain_panes(home);
	build_roof_snow_and_icicles(home, shader);
	build_wreath(home, shader);
	build_indoor_touches(home, shader);
	build_snow_drifts(home, shader);
}

void CabinLife::build_chimney(Node3D *p_home, const Ref<Shader> &p_shader) {
	add_toon_box(p_home, p_shader, Vector3(0.72f, 1.55f, 0.72f), Vector3(1.7f, 3.55f, -1.2f), Color(0.4f, 0.39f, 0.37f));
	add_toon_box(p_home, p_shader, Vector3(0.84f, 0.16f, 0.84f), Vector3(1.7f, 4.35f, -1.2f), Color(0.3f, 0.29f, 0.28f));

	const Ref<SphereMesh> puff = make_sphere_mesh(0.16f, 0.32f, 8, 5);
	puff->set_material(make_fade_material(Color(0.62f, 0.65f, 0.64f, 0.1f)));
	// The emitter sits at 4.5, just over the chimney's cap, whose top is at 4.35 + 0.08 = 4.43.
	smoke = add_sphere_emitter(p_home, { "ChimneySmoke", SMOKE_AMOUNT, 5.5, 10.0f, Vector3(0.1f, 0.1f, 0.04f), 0.28f, 0.55f, 0.7f, 1.4f, 0.12f, Vector3(1.7f, 4.5f, -1.2f), true }, puff);
}

void CabinLife::build_windows(Node3D *p_home, const Ref<Shader> &p_shader) {
	for (int i = 0; i < WINDOW_COUNT; i++) {
		// Each window has its own material, which get_window_glow_energy() reads back by index,
		// though update() gives them all the same energy.
		glow_materials[i] = make_glow_material(WARM_GLASS, Color(1.0f, 0.67f, 0.3f), 0.2f);
		add_named_mesh(p_home, "WindowGlow" + String::num_int64(i), make_box_mesh(WINDOWS[i].pane), glow_materials[i], WINDOWS[i].centre);
	}
	const Color wood(0.3f, 0.19f, 0.1f);
	for (int i = 0; i < 2; i++) {
		// Moves the bars 0.02 outward. The pane's face is 0.015 from its centre and the bars reach
		// 0.02 + 0.0125 = 0.0325, so they stand clear of the glass.
		const Vector3 at = WINDOWS[i].centre + Vector3(0, 0, 0.02f);
		add_toon_box(p_home, p_shader, Vector3(1.1f, 0.045f, 0.025f), at, wood);
		add_toon_box(p_home, p_shader, Vector3(0.045f, 0.96f, 0.025f), at, wood);
	}
	// One light between the two front windows stands in for the glow of both.
	window_light = add_hidden_light(p_home, "WindowLight", Vector3(0, 2.1f, 4.3f), Color(1.0f, 0.68f, 0.34f), 5.0f);
}

void CabinLife::build_porch_lamp(Node3D *p_home, const Ref<Shader> &p_shader) {
	const Color wood(0.34f, 0.23f, 0.13f);
	add_toon_box(p_home, p_shader, Vector3(0.09f, 1.55f, 0.09f), Vector3(1.55f, 0.77f, 3.95f), wood);
	add_toon_box(p_home, p_shader, Vector3(0.36f, 0.05f, 0.05f), Vector3(1.42f, 1.5f, 3.95f), wood);
	add_toon_box(p_home, p_shader, Vector3(0.2f, 0.04f, 0.2f), Vector3(1.27f, 1.53f, 3.95f), wood);
	add_toon_box(p_home, p_shader, Vector3(0.2f, 0.04f, 0.2f), Vector3(1.27f, 1.26f, 3.95f), wood);
	porch_glass_material = make_glow_material(WARM_GLASS, Color(1.0f, 0.68f, 0.32f), 0.25f);
	// The glass spans 1.29 to 1.51 in height and fits between the two plates, whose inner faces
	// are at 1.28 and 1.51.
	add_named_mesh(p_home, "PorchGlass", make_box_mesh(Vector3(0.16f, 0.22f, 0.16f)), porch_glass_material, Vector3(1.27f, 1.4f, 3.95f));
	// Placed 0.16 in front of the glass centre, so the light starts outside the lamp's body.
	porch_light = add_hidden_light(p_home, "PorchLight", Vector3(1.25f, 1.37f, 4.11f), Color(1.0f, 0.7f, 0.36f), 6.0f);
}

void CabinLife::build_rain_panes(Node3D *p_home) {
	// A single material is shared by all the rain panes, so one "wet" value in update() wets every
	// window.
	rain_material.instantiate();
	const Ref<Shader> rain_shader = ResourceLoader::get_singleton()->load("res://assets/rain_glass.gdshader", "Shader");
	// If the shader cannot be loaded the panes are still built, and the material simply has no
	// shader.
	if (rain_shader.is_valid()) {
		rain_material->set_shader(rain_shader);
		rain_material->set_shader_parameter("wet", 0.0f);
	}
	for (int i = 0; i < WINDOW_COUNT; i++) {
		const CabinWindow &window = WINDOWS[i];
		// The wider side of the pane tells which way the window faces. Window 2 is 0.03 by 1.05 in
		// x and z, so its rain pane is thin in x; the others are thin in z.
		const Vector3 size = window.pane.z > window.pane.x ? Vector3(0.02f, 0.9f, 1.03f) : Vector3(1.03f, 0.9f, 0.02f);
		// At 0.045 outward the rain pane's inner face is 0.035 from the window's centre, which
		// just clears the glazing bars that reach 0.0325. A smaller offset would make them cut
		// into each other.
		rain_panes[i] = add_named_mesh(p_home, "WindowRain" + String::num_int64(i), make_box_mesh(size), rain_material, window.centre + 0.045f * window.outward);
		rain_panes[i]->set_visible(false);
	}
}

void CabinLife::build_indoor_touches(Node3D *p_home, const Ref<Shader> &p_shader) {
	const Color pale(0.86f, 0.81f, 0.7f);
	const Color shade(0.72f, 0.66f, 0.55f);
	const Color rail(0.44f, 0.31f, 0.18f);
	// k counts curtains and k / 2 windows: k = 0 hangs Curtain0 and Curtain1 at window 0, k = 2
	// hangs Curtain2 and Curtain3 at window 1.
	for (int k = 0; k < 4; k += 2) {
		const float x = WINDOWS[k / 2].centre.x;
		add_toon_box(p_home, p_shader, Vector3(0.2f, 0.98f, 0.025f), Vector3(x - 0.62f, 2.0f, 3.54f), pale, Vector3(0, 0, -0.05f))->set_name("Curtain" + String::num_int64(k));
		add_toon_box(p_home, p_shader, Vector3(0.24f, 0.05f, 0.06f), Vector3(x - 0.62f, 2.5f, 3.54f), rail);
		add_toon_box(p_home, p_shader, Vector3(0.2f, 0.98f, 0.025f), Vector3(x + 0.62f, 2.0f, 3.54f), shade, Vector3(0, 0, 0.05f))->set_name("Curtain" + String::num_int64(k + 1));
		add_toon_box(p_home, p_shader, Vector3(0.24f, 0.05f, 0.06f), Vector3(x + 0.62f, 2.5f, 3.54f), rail);
	}

	add_toon_box(p_home, p_shader, Vector3(0.06f, 0.06f, 0.1f), Vector3(0.78f, 2.22f, 3.42f), Color(0.36f, 0.24f, 0.13f));
	add_toon_box(p_home, p_shader, Vector3(0.42f, 0.72f, 0.07f), Vector3(0.78f, 1.82f, 3.46f), Color(0.3f, 0.38f, 0.3f), Vector3(-0.06f, 0, 0))->set_name("DoorCloak");
	add_toon_box(p_home, p_shader, Vector3(0.12f, 0.1f, 0.06f), Vector3(0.78f, 2.16f, 3.46f), Color(0.24f, 0.3f, 0.24f));
	const Color leather(0.32f, 0.22f, 0.13f);
	add_toon_box(p_home, p_shader, Vector3(0.14f, 0.2f, 0.26f), Vector3(-0.82f, 0.11f, 3.62f), leather)->set_name("BootL");
	add_toon_box(p_home, p_shader, Vector3(0.14f, 0.2f, 0.26f), Vector3(-0.56f, 0.11f, 3.62f), leather)->set_name("BootR");

	add_toon_mesh(p_home, make_cylinder_mesh(0.1f, 0.07f, 0.14f, 10, 1), p_shader, Color(0.56f, 0.38f, 0.22f), Vector3(2.1f, 1.62f, 3.52f), Vector3(), Vector3(1, 1, 1), 0.2f)->set_name("SillLampPot");
	// This glow material is not kept in a member, so update() leaves the flame at 1.6 by day and
	// by night.
	add_named_mesh(p_home, "SillLampFlame", make_sphere_mesh(0.045f, 0.09f, 8, 4), make_glow_material(Color(1.0f, 0.8f, 0.45f), Color(1.0f, 0.62f, 0.28f), 1.6f), Vector3(2.1f, 1.8f, 3.52f));

	// The scale turns the round disc of radius 0.95 into an oval reaching about 1.19 along x and
	// 0.86 along z.
	add_toon_mesh(p_home, make_cylinder_mesh(0.95f, 0.95f, 0.02f, 24, 1), p_shader, Color(0.66f, 0.46f, 0.3f), Vector3(-2.55f, 0.21f, -0.55f), Vector3(), Vector3(1.25f, 1, 0.9f), 0.15f)->set_name("HearthRug");
}

void CabinLife::update(float p_delta) {
	time += p_delta;
	// Without a SkyCycle rain, snow, night and glow stay at zero: the lamps go dark and the eased
	// levels head back to their dry state instead of jumping.
	const SkyCycle *cycle = sky.get();
	float rain = 0.0f;
	float snow = 0.0f;
	float night = 0.0f;
	float glow = 0.0f;
	if (cycle) {
		rain = cycle->rain_amount;
		snow = cycle->snow_amount;
		// Rain counts in full and snow at 0.7, capped at 1. Full snow alone thus heads for 0.7 and
		// takes 0.25 * 0.7 = 17.5% off the window glow below.
		weather_dim = ease_exp(weather_dim, Math::clamp(0.7f * snow + rain, 0.0f, 1.0f), 1.5f, p_delta);
		night = cycle->get_night_factor();
		// Maps night 0.22 to 0.62 onto glow 0 to 1: at 0.42 the glow is 0.5, and below 0.22 the
		// lamps are off.
		glow = Math::clamp((night - 0.22f) / 0.4f, 0.0f, 1.0f);
	} else {
		weather_dim = ease_exp(weather_dim, 0.0f, 1.5f, p_delta);
	}
	// Stays between 0.88 and 1.00, so the flicker only ever dims.
	const float flicker = 0.94f + 0.04f * std::sin(6.1f * time) + 0.02f * std::sin(13.7f * time + 1.2f);

	// Without the Homestead the pieces are gone (or were never built): only the levels move.
	const bool built = dressed.get() != nullptr;
	if (built) {
		// The 0.2 keeps a trace of warmth in the glass by day; on a clear full night the energy is
		// 2.8 times the flicker.
		const float pane_energy = (2.6f * glow + 0.2f) * flicker * (1.0f - 0.25f * weather_dim);
		for (const Ref<StandardMaterial3D> &material : glow_materials) {
			if (material.is_valid()) {
				material->set_emission_energy_multiplier(pane_energy);
			}
		}
		if (window_light) {
			window_light->set_param(Light3D::PARAM_ENERGY, 0.55f * glow * flicker);
			// Hides the light when its energy is next to nothing, so it costs no rendering by day.
			window_light->set_visible(glow > 0.02f);
		}
		if (porch_light) {
			porch_light->set_param(Light3D::PARAM_ENERGY, 0.95f * glow * flicker);
			porch_light->set_visible(glow > 0.02f);
		}
		if (porch_glass_material.is_valid()) {
			porch_glass_material->set_emission_energy_multiplier(1.8f * glow + 0.25f);
		}
	}

	update_winter_levels(p_delta, night, snow);

	// Eased apart from the rain itself, so the glass wets and dries gradually, and it runs without
	// a house too.
	wetness = ease_exp(wetness, rain, 1.6f, p_delta);
	if (built) {
		if (rain_material.is_valid()) {
			// Static, so the name is made once and not on every frame.
			static const StringName wet("wet");
			rain_material->set_shader_parameter(wet, wetness);
		}
		// Frost hides the running rain.
		const bool rain_shows = wetness > 0.06f && frost_level < 0.45f;
		for (MeshInstance3D *pane : rain_panes) {
			if (pane) {
				pane->set_visible(rain_shows);
			}
		}
	}

	update_winter_pieces(p_delta, snow);

	if (built && smoke) {
		// Slow sines let the drift wander, with x between 0.05 and 0.15. Full snow halves the lift
		// from 0.1 to 0.05, so the smoke hangs lower.
		smoke->set_gravity(Vector3(0.1f + 0.05f * std::sin(0.21f * time), 0.1f - 0.05f * snow, 0.04f + 0.03f * std::sin(0.13f * time + 1.0f)));
		// Heavy rain stops new puffs; those already in the air live out their time.
		const bool puffing = rain < 0.55f;
		if (smoke->is_emitting() != puffing) {
			smoke->set_emitting(puffing);
		}
		// Setting the amount restarts the emitter, so it is set only when the count changes.
		const int amount = SMOKE_AMOUNT + static_cast<int>(16.0f * Math::clamp(snow, 0.0f, 1.0f));
		if (amount != smoke_amount) {
			smoke_amount = amount;
			smoke->set_amount(amount);
		}
	}
}

float CabinLife::get_window_glow_energy(int p_index) const {
	// Covers an index out of range as well as a window whose material was never made. The
	// materials are reference-counted and can outlive the Homestead, so after it is gone this
	// still returns the last energy set.
	if (p_index < 0 || p_index >= WINDOW_COUNT || glow_materials[p_index].is_null()) {
		return 0.0f;
	}
	return glow_materials[p_index]->get_emission_energy_multiplier();
}

float CabinLife::get_porch_energy() const {
	// The light is a child of the Homestead and is freed with it, which leaves the pointer set but
	// dead. dressed is therefore asked before the pointer is followed.
	return porch_light && dressed.get() ? porch_light->get_param(Light3D::PARAM_ENERGY) : 0.0f;
}

bool CabinLife::get_smoke_enabled() const {
	// Needs the same check on dressed, since the emitter also hangs on the Homestead; false once
	// the house is gone.
	return smoke && dressed.get() && smoke->is_emitting();
}

int CabinLife::get_smoke_amount() const {
	return smoke_amount;
}

float CabinLife::get_roof_snow_level() const {
	// A plain number held by this node, as are the frost and icicle levels below, so no check on
	// the Homestead is needed.
	return roof_snow_level;
}

float CabinLife::get_frost_level() const {
	return frost_level;
}

float CabinLife::get_icicle_level() const {
	return icicle_level;
}

int CabinLife::get_icicle_count() const {
	return static_cast<int>(icicles.size());
}

float CabinLife::get_wreath_sway() const {
	return wreath_sway;
}

} // namespace godot
