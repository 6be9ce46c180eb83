/*
 * Builds a bush with berries and snow caps, then runs a pick and regrow cycle on two values.
 * Picking hides the berries and starts regrow_timer; _process counts it down, shows them again and
 * swells them through berry_grow. Snow cover is updated each frame from the sky, independently of
 * that cycle. The layout is seeded from the global position, so the bush must stand in its place
 * before it becomes ready.
 */
#include "interactables/berry_bush.h"

#include "kit/clips.h"
#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/core/memory.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace godot {

namespace {

struct BodySphere {
	Vector3 centre;
	float radius;
	Color colour;
};

const BodySphere BUSH_BODY[3] = {
	{ Vector3(0.0f, 0.42f, 0.0f), 0.52f, Color(0.22f, 0.38f, 0.16f, 1.0f) },
	{ Vector3(-0.34f, 0.3f, 0.1f), 0.38f, Color(0.17f, 0.30f, 0.12f, 1.0f) },
	{ Vector3(0.3f, 0.34f, -0.12f), 0.42f, Color(0.17f, 0.30f, 0.12f, 1.0f) },
};

const Color SNOW_WHITE(0.96f, 0.97f, 1.0f, 1.0f);

// trunc(7·v) for the seed, taken modulo 2^32; a coordinate beyond the 32-bit range (or not a number)
// counts as its nearest end, so no position makes the conversion undefined.
uint32_t seed_cell(float p_coordinate) {
	const double scaled = 7.0 * static_cast<double>(p_coordinate);
	// The negated comparison is also true for NaN, which compares false with everything; NaN then
	// yields 0.
	if (!(scaled > -2147483648.0)) {
		return std::isnan(scaled) ? 0u : static_cast<uint32_t>(INT32_MIN);
	}
	if (scaled >= 2147483648.0) {
		return static_cast<uint32_t>(INT32_MAX);
	}
	// The step through int32_t matters because converting a negative double straight to unsigned
	// is undefined. For -1.5, the product -10.5 truncates to -10 and wraps to 4294967286.
	return static_cast<uint32_t>(static_cast<int32_t>(std::trunc(scaled)));
}

} // namespace

void BerryBush::_bind_methods() {
	ClassDB::bind_method(D_METHOD("interact", "player_pos"), &BerryBush::interact);
	ClassDB::bind_method(D_METHOD("get_prompt"), &BerryBush::get_prompt);
	ClassDB::bind_method(D_METHOD("get_interact_pos"), &BerryBush::get_interact_pos);
	ADD_SIGNAL(MethodInfo("berry_picked"));
}

void BerryBush::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				pick_job.start(&BerryBush::synth_pick);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build();
			add_to_group("interactables");
			add_to_group("berry_bushes");
			set_process(true);
		} break;
		case NOTIFICATION_EXIT_TREE: {
			if (in_editor()) {
				return;
			}
			// The voice is stopped and its stream cleared before the bush drops its own reference
			// to the clip.
			if (voice) {
				voice->stop();
				voice->set_stream(Ref<AudioStream>());
			}
			pick_stream.unref();
		} break;
		default:
			break;
	}
}

// Height plays no part. Truncation puts nearby bushes in one cell: x = 0.1 and x = -0.1 both give
// 0, so with equal z cells they share a layout.
uint32_t BerryBush::berry_seed(const Vector3 &p_position) {
	return (seed_cell(p_position.z) * 19349663u) ^ (seed_cell(p_position.x) * 73856093u) ^ 0x9E3779B9u;
}

ClipSamples BerryBush::synth_pick() {
	const float tau = static_cast<float>(Math_TAU);
	const float rate = static_cast<float>(CLIP_MIX_RATE);
	ClipSamples data = make_clip_samples(PICK_FRAMES);
	float phase = 0.0f;
	for (int i = 0; i < PICK_FRAMES; i++) {
		const float t = static_cast<float>(i) / rate;
		const float f = std::max(120.0f, 520.0f - 2800.0f * t);
		// Phase is summed step by step because the pitch changes; multiplying the current pitch by
		// the time would distort the sweep. Pitch falls from 520 Hz, passes 380 Hz at 0.05 s, and
		// would level off at 120 Hz.
		phase += tau * f / rate;
		// The rise over the first 1/600 s avoids a click at the start, and the exponential lets
		// the sound die away.
		const float x = std::sin(phase) * std::clamp(600.0f * t, 0.0f, 1.0f) * std::exp(-38.0f * t) * 0.5f;
		set_clip_sample(data, i, sample_full_scale(x));
	}
	return data;
}

Ref<AudioStreamWAV> BerryBush::make_pick_stream() {
	return make_clip_stream(synth_pick(), false);
}

void BerryBush::build() {
	const Ref<Shader> toon = load_toon_shader();
	for (const BodySphere &sphere : BUSH_BODY) {
		MeshInstance3D *part = add_toon_sphere(this, toon, sphere.centre, sphere.colour, sphere.radius);
		part->set_scale(Vector3(1.0f, 0.8f, 1.0f));
	}

	berries = memnew(Node3D);
	berries->set_name("Berries");
	add_child(berries);
	std::mt19937 rng(berry_seed(get_global_position()));
	const float tau = static_cast<float>(Math_TAU);
	for (int i = 0; i < BERRY_COUNT; i++) {
		// Each berry takes three draws in the order angle, radius, height. Adding or reordering
		// draws would change every bush's layout. For draws from 0 to 1, the radius runs from 0.34
		// to 0.5 and the height from 0.18 to 0.62.
		const float angle = tau * rand_unit(rng);
		const float radius = 0.34f + 0.16f * rand_unit(rng);
		const float height = 0.18f + 0.44f * rand_unit(rng);
		add_toon_sphere(berries, toon, Vector3(std::cos(angle) * radius, height, std::sin(angle) * radius), Color(0.85f, 0.20f, 0.14f, 1.0f), 0.065f);
	}

	snow_caps = memnew(Node3D);
	snow_caps->set_name("SnowCaps");
	add_child(snow_caps);
	snow_material.instantiate();
	snow_material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	snow_material->set_albedo(Color(SNOW_WHITE.r, SNOW_WHITE.g, SNOW_WHITE.b, 0.0f));
	snow_material->set_roughness(0.85f);
	for (const BodySphere &sphere : BUSH_BODY) {
		const float r = sphere.radius + 0.04f;
		Ref<SphereMesh> mesh;
		mesh.instantiate();
		mesh->set_radius(r);
		mesh->set_height(2.0f * r);
		mesh->set_radial_segments(16);
		mesh->set_rings(8);
		// All three caps share this material, so a single albedo change fades them together.
		mesh->set_material(snow_material);
		MeshInstance3D *cap = memnew(MeshInstance3D);
		cap->set_mesh(mesh);
		// The body spheres are squashed to 0.8 of their height, so the cap is centred 0.06 below
		// the squashed top. For the first sphere that is 0.42 + 0.416 - 0.06 = 0.776.
		cap->set_position(Vector3(sphere.centre.x, sphere.centre.y + 0.8f * sphere.radius - 0.06f, sphere.centre.z));
		cap->set_scale(Vector3(1.0f, 0.42f, 1.0f));
		cap->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		snow_caps->add_child(cap);
	}
	snow_caps->set_visible(false);

	pick_stream = take_clip_stream(pick_job, &BerryBush::synth_pick, false);
	voice = memnew(AudioStreamPlayer3D);
	voice->set_name("Voice");
	voice->set_volume_db(-6.0f);
	voice->set_max_distance(24.0f);
	voice->set_unit_size(8.0f);
	voice->set_bus("SFX");
	voice->set_stream(pick_stream);
	add_child(voice);
}

void BerryBush::update_snow_caps() {
	SkyCycle *found = keep_neighbour(sky, this, "SkyCycle", Lookup::ON_ANCESTORS);
	if (!found) {
		snow_caps->set_visible(false);
		return;
	}
	// Snow serves directly as opacity: 0.4 gives caps with alpha 0.4. At 0.01 or less they are
	// hidden and the material keeps its last value.
	const float snow = found->snow_amount;
	snow_caps->set_visible(snow > 0.01f);
	if (snow > 0.01f) {
		snow_material->set_albedo(Color(SNOW_WHITE.r, SNOW_WHITE.g, SNOW_WHITE.b, snow));
	}
}

String BerryBush::get_prompt() const {
	return regrow_timer > 0.0f ? String() : String::utf8("按 E 采浆果");
}

Vector3 BerryBush::get_interact_pos() const {
	return get_global_position() + Vector3(0.0f, 0.5f, 0.0f);
}

// Berries still swelling can be picked, since only regrow_timer blocks it; berry_grow then waits
// and restarts from 0 when the timer ends. The signal goes out last, so a listener already sees
// the empty prompt.
void BerryBush::interact(const Vector3 &) {
	if (!berries || regrow_timer > 0.0f) {
		return;
	}
	berries->set_visible(false);
	berries->set_scale(Vector3(1.0f, 1.0f, 1.0f));
	regrow_timer = REGROW_SECONDS;
	if (voice) {
		voice->play();
	}
	emit_signal("berry_picked");
}

void BerryBush::_process(double p_delta) {
	const float delta = static_cast<float>(p_delta);
	if (snow_caps && snow_material.is_valid()) {
		update_snow_caps();
	}
	if (!berries) {
		return;
	}
	if (regrow_timer > 0.0f) {
		const float left = regrow_timer - delta;
		if (left <= 0.0f) {
			regrow_timer = 0.0f;
			berry_grow = 0.0f;
			berries->set_visible(true);
		} else {
			regrow_timer = left;
		}
	} else if (berry_grow < 1.0f) {
		// Growth takes half a second. Halfway, the eased value 0.5 gives a scale of 0.525; the
		// 0.05 floor keeps the scale from being zero.
		berry_grow = std::min(berry_grow + 2.0f * delta, 1.0f);
		const float s = 0.05f + 0.95f * smoothstep_unit(berry_grow);
		berries->set_scale(Vector3(s, s, s));
	}
}

} // namespace godot
