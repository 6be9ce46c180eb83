/*
 * Hangs a wind vane, a porch chime and a bulb garland on the homestead and drives them from one
 * smoothed wind value. The chime's samples are started as a job on entering the tree and collected
 * in READY, after the parts have been built under the sibling homestead. Each frame advance eases
 * wind toward a target made from rain, snow and a slow gust, then moves the parts and counts down
 * to the next chime. The parts belong to the homestead and not to this node, so they are held as
 * references and tested before use. Without a homestead the parts are missing, but wind and sound
 * carry on.
 */
#include "props/wind_charms.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace godot {

namespace {

constexpr float WIND_CHARMS_PI_F = 3.14159265358979f;
constexpr float WIND_CHARMS_HALF_PI = 0.5f * WIND_CHARMS_PI_F;
constexpr float BULB_DAY_ENERGY = 0.22f;
const Color VANE_DARK(0.26f, 0.28f, 0.30f);
const Color VANE_LIGHT(0.42f, 0.45f, 0.48f);
const Color CHIME_WOOD(0.36f, 0.24f, 0.13f);

// The garland's eleven hanging points in the homestead's frame, sagging to its lowest in the middle.
Vector3 garland_point(int p_j) {
	// Runs from 0 to 10: both ends hang at height 2.64, and point 5 is at x = 0, height 2.42.
	const float j = static_cast<float>(p_j);
	return Vector3(-1.6f + 3.2f * j / 10.0f, 2.64f - 0.22f * std::sin(3.1415925f * j / 10.0f), 4.9f);
}

} // namespace

// Plays five notes, each starting 0.12 s after the one before and ringing on under the next. It
// touches no node or member, so chime_job can be given it before the node is ready.
ClipSamples WindCharms::synth_chime() {
	const float partials[] = { 1318.5f, 1568.0f, 1760.0f, 1975.5f, 2349.3f };
	return synth_samples(CHIME_FRAMES, [&partials](int64_t p_i) {
		const float t = clip_time(p_i);
		float sum = 0.0f;
		for (int j = 0; j < 5; j++) {
			const float u = t - 0.12f * static_cast<float>(j);
			// This note has not started yet at time t.
			if (u < 0.0f) {
				continue;
			}
			// The 6 ms ramp lets a note rise from zero, since a sudden start would click; the
			// exponential then fades it.
			const float e = std::min(1.0f, u / 0.006f) * std::exp(-4.2f * u);
			const float w = 2.0f * WIND_CHARMS_PI_F * partials[j] * u;
			// The octave above is mixed in at a quarter of the note's strength.
			sum += 0.2f * e * std::sin(w) + 0.05f * e * std::sin(2.0f * w);
		}
		return sample_scaled_clamp(sum, 14000.0f);
	});
}

Ref<AudioStreamWAV> WindCharms::make_chime_clip() {
	return make_clip_stream(synth_chime(), false);
}

float WindCharms::get_vane_rotation() const {
	const Node3D *pivot = vane.get();
	return pivot ? pivot->get_rotation().y : 0.0f;
}

// Counts the tubes that exist now, so it gives 0 when nothing was built.
int WindCharms::get_tube_count() const {
	return static_cast<int>(std::count_if(std::begin(tubes), std::end(tubes), [](const NodeRef<Node3D> &p_tube) { return p_tube.get() != nullptr; }));
}

bool WindCharms::get_chime_playing() const {
	return chime_voice && chime_voice->is_playing();
}

int WindCharms::get_bulb_count() const {
	return static_cast<int>(std::count_if(std::begin(bulb_meshes), std::end(bulb_meshes), [](const NodeRef<MeshInstance3D> &p_bulb) {
		const MeshInstance3D *bulb = p_bulb.get();
		// is_visible reads the bulb's own flag, so a hidden parent does not lower the count.
		return bulb && bulb->is_visible();
	}));
}

float WindCharms::get_bulb_energy() const {
	return bulb_material.is_valid() ? bulb_material->get_emission_energy_multiplier() : 0.0f;
}

void WindCharms::advance(float p_delta) {
	clock += p_delta;
	const SkyCycle *known = sky.get();
	const float gust = 0.12f * std::sin(0.17f * clock);
	// In dry weather the target drifts between 0.13 and 0.37. Full rain would reach 1.07 at the
	// top of a gust and is held at 1. The branch without a sky needs no lower bound, as 0.25 -
	// 0.12 is already above 0.1.
	const float target = known ? std::clamp(0.25f + 0.7f * known->rain_amount + 0.3f * known->snow_amount + gust, 0.1f, 1.0f) : std::min(0.25f + gust, 1.0f);
	// The exponential form makes the easing independent of the frame rate: about 55 percent of the
	// gap closes in a second, however many frames that takes.
	wind += (target - wind) * (1.0f - std::exp(-0.8f * p_delta));

	if (Node3D *pivot = vane.get()) {
		const float rain = known ? known->rain_amount : 0.0f;
		// Two slow sines of unrelated speed make the vane wander up to 0.85 rad either way; full
		// rain adds a faster swing of up to 0.35.
		vane_target = 0.55f * std::sin(0.075f * clock) + 0.3f * std::sin(0.19f * clock + 1.1f) + 0.35f * rain * std::sin(0.45f * clock);
		const float y = pivot->get_rotation().y;
		pivot->set_rotation(Vector3(0, y + (vane_target - y) * (1.0f - std::exp(-1.6f * p_delta)), 0));
	}
	if (Node3D *chime = porch_chime.get()) {
		// The constant part keeps the chime moving slightly in still air: the swing is about 0.049
		// rad at wind 0.25 and 0.105 at wind 1.
		const float a = 0.075f * wind + 0.03f;
		chime->set_rotation(Vector3(0.7f * a * std::sin(1.9f * clock), 0, a * std::sin(1.35f * clock + 0.6f)));
	}
	for (int i = 0; i < TUBE_COUNT; i++) {
		if (Node3D *tube = tubes[i].get()) {
			const float fi = static_cast<float>(i);
			// Each tube has its own speed and phase, from 2.4 for the first, so they drift in and
			// out of step.
			tube->set_rotation(Vector3(0, 0, (0.06f * wind + 0.02f) * std::sin((2.4f + 0.13f * fi) * clock + 1.3f * fi)));
		}
	}
	if (bulb_material.is_valid()) {
		// Glow starts at a night factor of 0.22 and is full at 0.62. Halfway, at 0.42, the energy
		// is 0.22 + 2.0 × 0.5 = 1.22.
		const float glow = known ? std::clamp((known->get_night_factor() - 0.22f) / 0.4f, 0.0f, 1.0f) : 0.0f;
		bulb_material->set_emission_energy_multiplier(BULB_DAY_ENERGY + 2.0f * glow);
		for (int i = 0; i < BULB_COUNT; i++) {
			if (Node3D *bulb = bulbs[i].get()) {
				const float fi = static_cast<float>(i);
				bulb->set_rotation(Vector3(0.1f * wind * std::sin(1.3f * clock + 0.9f * fi), 0, 0.08f * wind * std::sin(1.05f * clock + 1.4f * fi)));
			}
		}
	}

	chime_timer -= p_delta;
	if (chime_timer <= 0.0f) {
		_try_chime();
	}
}

// Plays the chime if the wind is strong enough, the player is near and the last one has ended. The
// timer is set again in either case, so a refused attempt waits for a new interval and is not
// repeated on the next frame.
void WindCharms::_try_chime() {
	const Node3D *listener = find_sibling<Node3D>(this, "Player");
	// With no player to measure from, the chime counts as heard.
	const bool in_hearing = !listener || listener->get_global_position().distance_to(get_global_position()) < CHIME_HEARING;
	if (in_hearing && chime_voice && wind > CHIME_MIN_WIND && !chime_voice->is_playing()) {
		chime_voice->set_global_position(get_global_position() + Vector3(0, 2.6f, 0));
		chime_voice->set_pitch_scale(0.95f + 0.0016f * static_cast<float>(rand_mod(rng, 100)));
		// Quieter in weak wind: -22 dB at wind 1 and -25 dB at 0.5.
		chime_voice->set_volume_db(-22.0f - 6.0f * (1.0f - wind));
		chime_voice->play(0.0);
	}
	// Up to about 12 s apart in the stillest air, down to 2.5 s in a storm.
	chime_timer = 2.5f + 0.012f * static_cast<float>(rand_mod(rng, 500)) + 4.0f * (1.0f - wind);
}

// Adds the parts as children of the homestead, so the positions here are in its frame.
void WindCharms::_build(Node3D *p_homestead) {
	const Ref<Shader> toon = load_toon_shader();
	add_toon_box(p_homestead, toon, Vector3(0.045f, 0.55f, 0.045f), Vector3(-1.6f, 3.19f, 4.9f), VANE_DARK);
	add_toon_box(p_homestead, toon, Vector3(0.62f, 0.025f, 0.025f), Vector3(-1.6f, 3.47f, 4.9f), VANE_LIGHT);
	add_toon_box(p_homestead, toon, Vector3(0.025f, 0.025f, 0.62f), Vector3(-1.6f, 3.47f, 4.9f), VANE_LIGHT);
	Node3D *vane_pivot = add_pivot(p_homestead, "Vane", Vector3(-1.6f, 3.54f, 4.9f));
	vane.set(vane_pivot);
	add_toon_box(vane_pivot, toon, Vector3(0.03f, 0.03f, 0.78f), Vector3(), VANE_DARK);
	add_toon_box(vane_pivot, toon, Vector3(0.24f, 0.03f, 0.14f), Vector3(0, 0, -0.33f), VANE_LIGHT);
	// The cone's tip points along +z and the tail plate sits at -z, so a vane rotation of zero
	// faces +z.
	add_toon_mesh(vane_pivot, make_cylinder_mesh(0.0f, 0.055f, 0.18f, 6, 1), toon, VANE_LIGHT, Vector3(0, 0, 0.43f), Vector3(WIND_CHARMS_HALF_PI, 0, 0), Vector3(1, 1, 1), 0.35f);

	Node3D *chime = add_pivot(p_homestead, "PorchChime", Vector3(1.55f, 2.62f, 4.95f));
	porch_chime.set(chime);
	add_toon_box(chime, toon, Vector3(0.02f, 0.22f, 0.02f), Vector3(0, 0.11f, 0), CHIME_WOOD);
	add_toon_box(chime, toon, Vector3(0.46f, 0.035f, 0.05f), Vector3(), CHIME_WOOD);
	const Color tube_colors[TUBE_COUNT] = { Color(0.82f, 0.72f, 0.48f), Color(0.75f, 0.78f, 0.82f), Color(0.88f, 0.78f, 0.58f), Color(0.68f, 0.74f, 0.80f), Color(0.90f, 0.82f, 0.62f) };
	for (int i = 0; i < TUBE_COUNT; i++) {
		const float k = static_cast<float>(i % 3);
		const float x = -0.17f + 0.085f * static_cast<float>(i);
		const float length = 0.24f + 0.07f * k;
		// The cord hangs from the bar, and the tube's pivot is at the cord's lower end. The tube
		// mesh is lowered by half its length, so it swings from its top.
		add_toon_box(chime, toon, Vector3(0.006f, length, 0.006f), Vector3(x, -0.5f * length, 0), VANE_DARK);
		Node3D *tube = add_pivot(chime, "ChimeTube" + String::num_int64(i), Vector3(x, -length, 0));
		tubes[i].set(tube);
		add_toon_mesh(tube, make_cylinder_mesh(0.018f, 0.022f, 0.20f + 0.05f * k, 6, 1), toon, tube_colors[i], Vector3(0, -(0.10f + 0.025f * k), 0), Vector3(), Vector3(1, 1, 1), 0.6f);
	}

	for (int j = 0; j < 10; j++) {
		const Vector3 from = garland_point(j);
		const Vector3 to = garland_point(j + 1);
		const Vector3 span = to - from;
		// A box along x turned about z is enough to join two points because the garland's points
		// share one z.
		add_toon_box(p_homestead, toon, Vector3(span.length(), 0.008f, 0.008f), 0.5f * (from + to), Color(0.20f, 0.20f, 0.18f), Vector3(0, 0, std::atan2(span.y, span.x)));
	}
	// One material on one shared mesh lights the whole garland, so advance changes the glow with a
	// single write.
	bulb_material.instantiate();
	bulb_material->set_albedo(Color(1.0f, 0.86f, 0.55f));
	bulb_material->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
	bulb_material->set_emission(Color(1.0f, 0.72f, 0.36f));
	bulb_material->set_emission_energy_multiplier(BULB_DAY_ENERGY);
	const Ref<SphereMesh> bulb = make_sphere_mesh(0.035f, 0.07f, 8, 5);
	bulb->set_material(bulb_material);
	for (int i = 0; i < BULB_COUNT; i++) {
		// Starts at point 1, which leaves the garland's first end bare. The glass hangs 0.07 below
		// its holder, so turning the holder swings it from the wire.
		Node3D *holder = add_pivot(p_homestead, "StringBulb" + String::num_int64(i), garland_point(i + 1));
		bulbs[i].set(holder);
		MeshInstance3D *glass = memnew(MeshInstance3D);
		glass->set_mesh(bulb);
		glass->set_position(Vector3(0, -0.07f, 0));
		holder->add_child(glass);
		bulb_meshes[i].set(glass);
	}
}

void WindCharms::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_wind"), &WindCharms::get_wind);
	ClassDB::bind_method(D_METHOD("get_vane_rotation"), &WindCharms::get_vane_rotation);
	ClassDB::bind_method(D_METHOD("get_tube_count"), &WindCharms::get_tube_count);
	ClassDB::bind_method(D_METHOD("get_chime_ready"), &WindCharms::get_chime_ready);
	ClassDB::bind_method(D_METHOD("get_chime_playing"), &WindCharms::get_chime_playing);
	ClassDB::bind_method(D_METHOD("get_bulb_count"), &WindCharms::get_bulb_count);
	ClassDB::bind_method(D_METHOD("get_bulb_energy"), &WindCharms::get_bulb_energy);
}

void WindCharms::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				// Entering the tree comes before READY, which gives the synthesis a head start on
				// the moment its samples are needed.
				chime_job.start(&WindCharms::synth_chime);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			sky.set(find_sibling<SkyCycle>(this, "SkyCycle"));
			if (Node3D *homestead = find_sibling<Node3D>(this, "Homestead")) {
				_build(homestead);
			}
			// The stream has to be taken before the voice is made, because add_voice receives it.
			chime_stream = take_clip_stream(chime_job, &WindCharms::synth_chime, false);
			chime_voice = add_voice(this, "WindChimeVoice", chime_stream, -22.0f, 28.0f);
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
