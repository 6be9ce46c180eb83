/*
 * Builds a parked bicycle from tubes, boxes and instanced spokes, and rings its bell when the
 * player interacts. The bell sound is computed from a formula: the job starts when the node enters
 * the tree, and _build collects the result on ready. interact sets ring_timer and plays the clip;
 * advance counts the timer down and turns it into the shaking of the bell. It also shows or hides
 * the snow on the saddle and basket according to the sky.
 */
#include "props/bicycle.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

// The tubes and wheels carry a duller rim than the shared helpers give.
constexpr float METAL_RIM = 0.2f;
const Color FRAME_RED(0.56f, 0.3f, 0.24f);
const Color STEEL(0.42f, 0.42f, 0.4f);
const Color BICYCLE_SNOW_WHITE(0.94f, 0.96f, 0.98f);
// The hub height equals the tyre's outer radius of 0.355, so an upright tyre just reaches the
// node's ground level. The two numbers have to change together.
const Vector3 FRONT_HUB(0.55f, 0.355f, 0);
const Vector3 REAR_HUB(-0.55f, 0.355f, 0);
const Vector3 BELL_AT(0.38f, 0.88f, 0.1f);

} // namespace

void Bicycle::_build() {
	const Ref<Shader> toon = load_toon_shader();
	snap_to_terrain(this, find_from_root<TerrainBuilder>(this, "Terrain"), -0.05f);
	// A fixed yaw and the lean onto the kickstand, whatever the scene gave.
	set_rotation(Vector3(0, -0.9f, 0.16f));

	_build_wheels(toon);
	_build_frame(toon);
	add_toon_box(this, toon, Vector3(0.2f, 0.05f, 0.12f), Vector3(-0.03f, 0.84f, 0), Color(0.34f, 0.24f, 0.18f));
	add_toon_box(this, toon, Vector3(0.04f, 0.04f, 0.34f), Vector3(0.42f, 0.84f, 0), STEEL);
	add_toon_box(this, toon, Vector3(0.04f, 0.04f, 0.04f), Vector3(0.42f, 0.8f, 0), STEEL);
	add_toon_box(this, toon, Vector3(0.05f, 0.02f, 0.18f), Vector3(-0.02f, 0.3f, 0), Color(0.35f, 0.35f, 0.34f));
	add_toon_box(this, toon, Vector3(0.1f, 0.02f, 0.03f), Vector3(-0.02f, 0.3f, 0.12f), Color(0.22f, 0.22f, 0.21f));
	add_toon_box(this, toon, Vector3(0.1f, 0.02f, 0.03f), Vector3(-0.02f, 0.3f, -0.12f), Color(0.22f, 0.22f, 0.21f));

	// The bell gets a node of its own so that advance can shake it without turning the rest of the
	// bicycle.
	bell = memnew(Node3D);
	bell->set_name("Bell");
	bell->set_position(BELL_AT);
	add_child(bell);
	add_toon_mesh(bell, make_sphere_mesh(0.035f, 0.05f, 8, 4), toon, Color(0.8f, 0.68f, 0.34f), Vector3(), Vector3(), Vector3(1, 1, 1), 0.15f);

	_build_basket(toon);
	add_toon_box(this, toon, Vector3(0.02f, 0.26f, 0.02f), Vector3(-0.3f, 0.14f, 0.12f), STEEL, Vector3(0.25f, 0, 0.12f));
	// The snow's underside, at 0.865, meets the top of the saddle. Both snow pieces stay hidden
	// until advance has read the sky.
	saddle_snow = add_toon_box(this, toon, Vector3(0.21f, 0.02f, 0.13f), Vector3(-0.03f, 0.875f, 0), BICYCLE_SNOW_WHITE);
	saddle_snow->set_visible(false);
	basket_snow = add_toon_box(this, toon, Vector3(0.29f, 0.025f, 0.25f), Vector3(0.5f, 0.8f, 0), BICYCLE_SNOW_WHITE);
	basket_snow->set_visible(false);

	// Uses the same function that the job was started with on entering the tree. The stream is
	// kept as a member because interact checks it before playing.
	bell_stream = take_clip_stream(bell_job, &Bicycle::synth_bell, false);
	bell_player = memnew(AudioStreamPlayer3D);
	bell_player->set_stream(bell_stream);
	bell_player->set_unit_size(4.0f);
	bell_player->set_max_distance(14.0f);
	// The sound comes from the bell's place rather than from the bicycle's origin, and cannot be
	// heard beyond 14 units.
	bell_player->set_position(BELL_AT);
	add_child(bell_player);
}

void Bicycle::_build_wheels(const Ref<Shader> &p_toon) {
	const Ref<TorusMesh> tyre = make_torus_mesh(0.3f, 0.355f, 16, 5);
	tyre->set_material(make_toon_material(p_toon, Color(0.2f, 0.19f, 0.18f), METAL_RIM));
	for (const Vector3 &hub : { REAR_HUB, FRONT_HUB }) {
		MeshInstance3D *wheel = memnew(MeshInstance3D);
		wheel->set_mesh(tyre);
		wheel->set_position(hub);
		// A torus mesh lies flat around the y axis; the quarter turn about x stands it upright, in
		// line with the frame.
		wheel->set_rotation(Vector3(Math_PI / 2, 0, 0));
		add_child(wheel);
	}
	for (const Vector3 &hub : { REAR_HUB, FRONT_HUB }) {
		add_toon_sphere(this, p_toon, hub, Color(0.62f, 0.62f, 0.6f), 0.035f);
	}

	Ref<MultiMesh> spokes;
	spokes.instantiate();
	spokes->set_transform_format(MultiMesh::TRANSFORM_3D);
	// One bar runs through the hub and out on both sides. Its half length of 0.33 ends inside the
	// tyre, between the inner radius 0.30 and the outer 0.355, so the ends are covered.
	spokes->set_mesh(make_box_mesh(Vector3(0.008f, 0.66f, 0.008f)));
	spokes->set_instance_count(12);
	for (int k = 0; k < 12; k++) {
		// Slots 0 to 5 belong to the rear wheel and 6 to 11 to the front. Slot 8, for example, is
		// a bar at the front hub turned by 2 steps of 60°.
		const Vector3 hub = k < 6 ? REAR_HUB : FRONT_HUB;
		spokes->set_instance_transform(k, Transform3D(Basis(Vector3(0, 0, 1), static_cast<float>(k % 6) * 1.0472f), hub));
	}
	MultiMeshInstance3D *spoke_instance = memnew(MultiMeshInstance3D);
	spoke_instance->set_name("Spokes");
	spoke_instance->set_multimesh(spokes);
	spoke_instance->set_material_override(make_toon_material(p_toon, Color(0.55f, 0.55f, 0.53f), METAL_RIM));
	add_child(spoke_instance);
}

void Bicycle::_build_frame(const Ref<Shader> &p_toon) {
	const struct {
		Vector3 from;
		Vector3 to;
		float radius;
	} tubes[] = {
		{ REAR_HUB, Vector3(-0.06f, 0.3f, 0), 0.02f },
		{ REAR_HUB, Vector3(-0.02f, 0.78f, 0), 0.018f },
		{ Vector3(-0.06f, 0.3f, 0), Vector3(-0.02f, 0.8f, 0), 0.026f },
		{ Vector3(-0.02f, 0.8f, 0), Vector3(0.4f, 0.76f, 0), 0.023f },
		{ Vector3(-0.06f, 0.3f, 0), Vector3(0.4f, 0.76f, 0), 0.023f },
		{ Vector3(0.4f, 0.8f, 0), FRONT_HUB, 0.02f },
	};
	for (const auto &tube : tubes) {
		// The tube's length is built into its mesh, so the transform only has to turn it and place
		// it at the midpoint. The last tube, down to the front hub, comes out about 0.47 long.
		const Ref<CylinderMesh> mesh = make_cylinder_mesh(tube.radius, tube.radius, (tube.to - tube.from).length(), 6, 1);
		mesh->set_material(make_toon_material(p_toon, FRAME_RED, METAL_RIM));
		MeshInstance3D *instance = memnew(MeshInstance3D);
		instance->set_mesh(mesh);
		instance->set_transform(Transform3D(segment_basis(tube.from, tube.to), (tube.from + tube.to) * 0.5f));
		add_child(instance);
	}
}

void Bicycle::_build_basket(const Ref<Shader> &p_toon) {
	add_toon_box(this, p_toon, Vector3(0.28f, 0.06f, 0.24f), Vector3(0.5f, 0.66f, 0), Color(0.62f, 0.48f, 0.28f));
	add_toon_box(this, p_toon, Vector3(0.28f, 0.14f, 0.02f), Vector3(0.5f, 0.72f, 0.11f), Color(0.58f, 0.44f, 0.26f));
	add_toon_box(this, p_toon, Vector3(0.28f, 0.14f, 0.02f), Vector3(0.5f, 0.72f, -0.11f), Color(0.58f, 0.44f, 0.26f));
	const Color heads[] = { Color(0.9f, 0.58f, 0.62f), Color(0.94f, 0.86f, 0.5f), Color(0.62f, 0.54f, 0.84f) };
	// The flowers step diagonally across the basket, at x 0.44, 0.49 and 0.54 with z -0.05, 0 and
	// 0.05. A stem ends at 0.85, inside the flower head centred at 0.86.
	for (int k = 0; k < 3; k++) {
		const float x = 0.44f + 0.05f * static_cast<float>(k);
		const float z = 0.05f * static_cast<float>(k) - 0.05f;
		add_toon_box(this, p_toon, Vector3(0.012f, 0.14f, 0.012f), Vector3(x, 0.78f, z), Color(0.34f, 0.48f, 0.24f));
		add_toon_sphere(this, p_toon, Vector3(x, 0.86f, z), heads[k], 0.035f);
	}
}

// Each sample depends only on its index and on constants, never on the node, so the work can run
// as a job before the bicycle is built.
ClipSamples Bicycle::synth_bell() {
	return synth_samples(BELL_SAMPLES, [](int64_t p_index) {
		const float t = clip_time(p_index);
		// The envelope climbs in a straight line for 0.05 seconds and then decays; at 0.025
		// seconds it is 0.5. The branches meet at 1, so there is no click between them.
		const float envelope = t < 0.05f ? t / 0.05f : std::exp(-9.0f * (t - 0.05f));
		// The partials lie near 2350, 3170 and 4720 Hz. They are not multiples of one base tone,
		// which gives the metallic ring.
		const float partials = 0.6f * std::sin(14765.474f * t) + 0.3f * std::sin(19917.682f * t) + 0.15f * std::sin(29656.611f * t);
		// The envelope shapes only 0.4 of the volume, so the strike is already at 0.6 at the
		// start. The partials sum to at most 1.05, which halves to 0.525 and gives a peak below
		// 7875, well inside the clamp.
		const float s = partials * std::exp(-5.5f * t) * (0.4f * envelope + 0.6f) * 0.5f;
		return static_cast<int16_t>(std::clamp(s * 15000.0f, -15000.0f, 15000.0f));
	});
}

Ref<AudioStreamWAV> Bicycle::make_bell_clip() {
	// Computes the samples on the spot, without using the job.
	return make_clip_stream(synth_bell(), false);
}

String Bicycle::get_prompt() const {
	return String::utf8("按 E 拨一下车铃");
}

Vector3 Bicycle::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.75f, 0);
}

float Bicycle::get_interact_distance() const {
	return 2.0f;
}

bool Bicycle::requires_line_of_sight() const {
	return false;
}

void Bicycle::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// A press during a ring sets the full time again instead of adding to it, and the clip
	// restarts from its beginning. The ring is counted even when there is no sound to play.
	ring_timer = RING_SECONDS;
	rings += 1;
	if (bell_player && bell_stream.is_valid()) {
		bell_player->play(0.0);
	}
	flash_hint(this, String::utf8("车铃叮的一声 · 车筐里的野花跟着晃"), HINT_SECONDS, Lookup::FROM_ROOT);
}

int Bicycle::get_rings() const {
	return rings;
}

bool Bicycle::is_ringing() const {
	return ring_timer > 0.0f;
}

void Bicycle::advance(float p_dt) {
	time += p_dt;
	const SkyCycle *weather = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	if (ring_timer > 0.0f) {
		// Stopping at exactly 0 is what ends is_ringing and the shake.
		ring_timer = std::max(ring_timer - p_dt, 0.0f);
	}
	if (bell) {
		// The sine is taken of the time left, so the shake passes smoothly into 0 as the timer
		// runs out instead of stopping at an angle. The bell swings nearly 7 times a second, by up
		// to 0.25 radians.
		const float shake = ring_timer > 0.0f ? 0.25f * std::sin(42.0f * ring_timer) : 0.0f;
		bell->set_rotation(Vector3(0.03f * std::sin(2.0f * time), 0, shake));
	}
	// Without a sky there is no snow on the bicycle.
	const bool caps = weather && weather->snow_amount > SNOW_CAPS_ABOVE;
	if (saddle_snow) {
		saddle_snow->set_visible(caps);
	}
	if (basket_snow) {
		basket_snow->set_visible(caps);
	}
}

void Bicycle::_bind_methods() {
	bind_interactable_operations<Bicycle>();
	ClassDB::bind_method(D_METHOD("get_rings"), &Bicycle::get_rings);
	ClassDB::bind_method(D_METHOD("is_ringing"), &Bicycle::is_ringing);
}

void Bicycle::_notification(int p_what) {
	switch (p_what) {
		// Entering the tree comes before ready, which gives the synthesis a head start before
		// _build asks for the clip.
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				bell_job.start(&Bicycle::synth_bell);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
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
