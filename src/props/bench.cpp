/*
 * Builds a bench with a lantern, fireflies and snow drifts, and lets one player at a time sit on
 * it. Ready settles the node on the terrain, records the seat and the sky, and builds the parts.
 * interact claims the seat and hands over the seat position; from then on advance asks the seat
 * each frame whether the sitter wants to get up. The same advance drives the three effects from
 * one clock and the sky, and each effect copes with a sky that is absent.
 */
#include "props/bench.h"

#include "entities/player/player.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const Color LIGHT_WOOD(0.58f, 0.42f, 0.25f);
const Color MID_WOOD(0.45f, 0.31f, 0.18f);
const Color BENCH_DARK_WOOD(0.28f, 0.19f, 0.1f);
const Color BENCH_SNOW_WHITE(0.92f, 0.95f, 1.0f);

} // namespace

void Bench::_build() {
	const Ref<Shader> toon = load_toon_shader();
	// The bench runs along z with its backrest at negative x, so its open side is +x. The last two
	// pieces are the post and arm that carry the lantern.
	const struct {
		Vector3 size;
		Vector3 position;
		Color color;
	} pieces[] = {
		{ Vector3(0.52f, 0.08f, 1.65f), Vector3(0, 0.45f, 0), LIGHT_WOOD },
		{ Vector3(0.08f, 0.52f, 1.65f), Vector3(-0.3f, 0.8f, 0), MID_WOOD },
		{ Vector3(0.1f, 0.06f, 1.65f), Vector3(-0.3f, 1.06f, 0), LIGHT_WOOD },
		{ Vector3(0.56f, 0.06f, 0.08f), Vector3(0, 0.7f, 0.8f), BENCH_DARK_WOOD },
		{ Vector3(0.56f, 0.06f, 0.08f), Vector3(0, 0.7f, -0.8f), BENCH_DARK_WOOD },
		{ Vector3(0.06f, 0.24f, 0.06f), Vector3(0.24f, 0.58f, 0.8f), BENCH_DARK_WOOD },
		{ Vector3(0.06f, 0.24f, 0.06f), Vector3(0.24f, 0.58f, -0.8f), BENCH_DARK_WOOD },
		{ Vector3(0.09f, 0.45f, 0.09f), Vector3(-0.22f, 0.22f, -0.7f), BENCH_DARK_WOOD },
		{ Vector3(0.09f, 0.45f, 0.09f), Vector3(-0.22f, 0.22f, 0.7f), BENCH_DARK_WOOD },
		{ Vector3(0.09f, 0.45f, 0.09f), Vector3(0.22f, 0.22f, -0.7f), BENCH_DARK_WOOD },
		{ Vector3(0.09f, 0.45f, 0.09f), Vector3(0.22f, 0.22f, 0.7f), BENCH_DARK_WOOD },
		{ Vector3(0.08f, 1.16f, 0.08f), Vector3(0.62f, 0.58f, 1.02f), BENCH_DARK_WOOD },
		{ Vector3(0.4f, 0.06f, 0.06f), Vector3(0.46f, 1.14f, 1.02f), BENCH_DARK_WOOD },
	};
	for (const auto &piece : pieces) {
		add_toon_box(this, toon, piece.size, piece.position, piece.color);
	}
	_build_lantern(toon);
	_build_fireflies();
	_build_snow_drifts(toon);
}

void Bench::_build_lantern(const Ref<Shader> &p_toon) {
	lantern_pivot = memnew(Node3D);
	lantern_pivot->set_name("LanternPivot");
	// The pivot is at the top face of the lantern arm. Everything below hangs from it at negative
	// heights, so turning the pivot swings the lantern like a pendulum.
	lantern_pivot->set_position(Vector3(0.3f, 1.17f, 1.02f));
	add_child(lantern_pivot);
	add_toon_box(lantern_pivot, p_toon, Vector3(0.24f, 0.05f, 0.24f), Vector3(), BENCH_DARK_WOOD);
	add_toon_box(lantern_pivot, p_toon, Vector3(0.24f, 0.04f, 0.24f), Vector3(0, -0.28f, 0), BENCH_DARK_WOOD);

	// The material is kept as a member because _update_lantern rewrites its emission each frame.
	// The 0.35 set here is the daytime glow that the update uses as its base, so the two values
	// belong together.
	lantern_glass.instantiate();
	lantern_glass->set_albedo(Color(1.0f, 0.78f, 0.45f, 1.0f));
	lantern_glass->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
	lantern_glass->set_emission(Color(1.0f, 0.66f, 0.3f, 1.0f));
	lantern_glass->set_emission_energy_multiplier(0.35f);
	Ref<BoxMesh> glass_mesh;
	glass_mesh.instantiate();
	glass_mesh->set_size(Vector3(0.19f, 0.24f, 0.19f));
	glass_mesh->set_material(lantern_glass);
	MeshInstance3D *glass = memnew(MeshInstance3D);
	glass->set_name("BenchLantern");
	glass->set_mesh(glass_mesh);
	// The glass spans -0.02 to -0.26, which closes the gap between the top plate and the base
	// plate.
	glass->set_position(Vector3(0, -0.14f, 0));
	lantern_pivot->add_child(glass);

	lantern_light = memnew(OmniLight3D);
	lantern_light->set_name("LanternLight");
	lantern_light->set_position(Vector3(0, -0.12f, 0));
	lantern_light->set_color(Color(1.0f, 0.68f, 0.34f));
	lantern_light->set_param(Light3D::PARAM_RANGE, 5.5f);
	lantern_light->set_param(Light3D::PARAM_ENERGY, 0.0f);
	// The light starts dark, and the first _update_lantern decides whether it shows.
	lantern_light->set_visible(false);
	lantern_pivot->add_child(lantern_light);
}

void Bench::_build_fireflies() {
	fireflies = memnew(CPUParticles3D);
	fireflies->set_name("BenchFireflies");
	fireflies->set_position(Vector3(0, 0.7f, 0));
	fireflies->set_emitting(false);
	fireflies->set_amount(14);
	fireflies->set_lifetime(4.2);
	fireflies->set_direction(Vector3(0, 1, 0));
	fireflies->set_spread(70.0f);
	// This faint upward drift replaces the default downward gravity, under which the motes would
	// fall to the ground.
	fireflies->set_gravity(Vector3(0.02f, 0.03f, 0.01f));
	fireflies->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.1f);
	fireflies->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.28f);
	fireflies->set_param_min(CPUParticles3D::PARAM_SCALE, 0.5f);
	fireflies->set_param_max(CPUParticles3D::PARAM_SCALE, 1.2f);
	fireflies->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	// These are half sizes: motes appear in a box 2.8 by 1.0 by 3.0, from 0.2 to 1.2 above the
	// bench's origin.
	fireflies->set_emission_box_extents(Vector3(1.4f, 0.5f, 1.5f));
	Ref<StandardMaterial3D> glow;
	glow.instantiate();
	glow->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	glow->set_albedo(Color(0.95f, 1.0f, 0.55f, 0.95f));
	glow->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
	glow->set_emission(Color(0.85f, 1.0f, 0.38f, 1.0f));
	glow->set_emission_energy_multiplier(2.0f);
	glow->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	Ref<SphereMesh> mote = make_sphere_mesh(0.016f, 0.032f, 6, 4);
	mote->set_material(glow);
	fireflies->set_mesh(mote);
	add_child(fireflies);
}

void Bench::_build_snow_drifts(const Ref<Shader> &p_toon) {
	snow_drifts = memnew(Node3D);
	snow_drifts->set_name("SnowDrifts");
	snow_drifts->set_visible(false);
	add_child(snow_drifts);
	// Each sphere is flattened by its own scale, and _update_snow_drifts then scales the parent's
	// height on top of it. Depth of snow therefore changes both drifts at once without touching
	// their shapes.
	add_toon_sphere(snow_drifts, p_toon, Vector3(-0.55f, 0.02f, 0), BENCH_SNOW_WHITE, 0.45f)->set_scale(Vector3(0.55f, 0.35f, 1.1f));
	add_toon_sphere(snow_drifts, p_toon, Vector3(-0.42f, 0.02f, 0.95f), BENCH_SNOW_WHITE, 0.35f)->set_scale(Vector3(0.45f, 0.3f, 0.5f));
}

void Bench::_update_lantern() {
	if (lantern_pivot) {
		// Two sines of unrelated speeds keep the swing from looking regular. Together they tilt
		// the lantern at most 0.057 radians about z, a little over 3°.
		lantern_pivot->set_rotation(Vector3(0.018f * std::sin(0.83f * time + 0.4f), 0, 0.045f * std::sin(1.15f * time) + 0.012f * std::sin(2.7f * time)));
	}
	SkyCycle *weather = sky.get();
	// Maps the night factor from 0.25 to 0.70 onto 0 to 1, so 0.475 gives half strength. Without a
	// sky the lantern stays at its daytime glow.
	const float k = weather ? std::clamp((weather->get_night_factor() - 0.25f) / 0.45f, 0.0f, 1.0f) : 0.0f;
	// The flicker stays between 0.81 and 0.99, so it dims the flame but never puts it out.
	const float f = 0.9f + 0.06f * std::sin(9.7f * time) + 0.03f * std::sin(23.3f * time + 1.1f);
	if (lantern_light) {
		lantern_light->set_param(Light3D::PARAM_ENERGY, 1.25f * k * f);
		// Below this the light would add almost nothing, so it is hidden and costs no rendering.
		lantern_light->set_visible(k > 0.02f);
	}
	if (lantern_glass.is_valid()) {
		lantern_glass->set_emission_energy_multiplier(0.35f + 2.6f * k * f);
	}
}

void Bench::_update_fireflies(Player *p_sitter) {
	if (!fireflies) {
		return;
	}
	SkyCycle *weather = sky.get();
	// Rain and snow are added together, so 0.2 of one and 0.15 of the other already keep the
	// fireflies away.
	const bool wanted = weather && weather->get_night_factor() > 0.5f && weather->rain_amount + weather->snow_amount < 0.3f;
	const bool emitting = p_sitter && wanted;
	if (fireflies->is_emitting() != emitting) {
		fireflies->set_emitting(emitting);
	}
	// The hint needs a sitter as well as the right night, because emitting covers both. The flag
	// is not cleared on standing up.
	if (emitting && !firefly_hint_shown) {
		firefly_hint_shown = true;
		flash_hint(this, String::utf8("萤火虫围过来了 · 再坐一会儿"), HINT_SECONDS, Lookup::SIBLING);
	}
}

void Bench::_update_snow_drifts() {
	if (!snow_drifts) {
		return;
	}
	SkyCycle *weather = sky.get();
	if (!weather) {
		snow_drifts->set_visible(false);
		snow_drifts->set_scale(Vector3(1, 0.35f, 1));
		return;
	}
	snow_drifts->set_visible(weather->snow_amount > 0.2f);
	// Snow of 0.6 gives a height of 0.74. The scale starts at 0.35, so drifts have some body as
	// soon as they appear above 0.2, and the clamp stops them growing past full height.
	snow_drifts->set_scale(Vector3(1, 0.35f + 0.65f * std::clamp(weather->snow_amount, 0.0f, 1.0f), 1));
}

void Bench::_stand_up() {
	// The player is put down STAND_OFFSET away along the sideways axis of the seat yaw. With
	// SEAT_YAW the cosine is practically 0 and the sine 1, so the spot is 0.75 along -z from the
	// seat, at the bench's own height plus 0.02.
	seat.release(Vector3(seat_position.x + STAND_OFFSET * std::cos(seat_yaw), get_global_position().y + 0.02f, seat_position.z - STAND_OFFSET * std::sin(seat_yaw)));
}

String Bench::get_prompt() const {
	// While someone sits, the prompt is empty, since the E key then means standing up.
	return seat.get() ? String() : String::utf8("按 E 坐下");
}

Vector3 Bench::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.5f, 0);
}

float Bench::get_interact_distance() const {
	return 3.0f;
}

bool Bench::requires_line_of_sight() const {
	return false;
}

void Bench::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// When the seat cannot be taken, nothing else may happen: holding the position and showing the
	// hint both assume a sitter.
	if (!seat.take(this, 0)) {
		return;
	}
	seat.hold(seat_position, seat_yaw);
	flash_hint(this, String::utf8("按 E 起身 · 看看火堆和湖"), HINT_SECONDS, Lookup::SIBLING);
}

void Bench::advance(float p_dt) {
	time += p_dt;
	_update_lantern();
	_update_fireflies(seat.get());
	_update_snow_drifts();
	// The seat is watched last, so the effects above still see the sitter in the frame of standing
	// up, and the fireflies stop one frame later.
	if (seat.watch(seat_key_e_down()) == SeatWatch::STAND_UP) {
		_stand_up();
	}
}

void Bench::_bind_methods() {
	bind_interactable_operations<Bench>();
}

void Bench::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			// Snapping comes first because seat_position is read once from the global position
			// below. Moving the bench afterwards would leave the seat behind.
			snap_to_terrain(this, find_terrain(this, Lookup::SIBLING), 0.02f);
			add_to_group("interactables");
			seat_yaw = SEAT_YAW;
			seat_position = get_global_position() + Vector3(0, SEAT_LIFT, 0);
			sky.set(find_sibling<SkyCycle>(this, "SkyCycle"));
			_build();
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
