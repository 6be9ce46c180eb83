/*
 * Renders a strummed tune in code and plays it as a loop from a guitar built out of simple meshes.
 * Entering the tree starts the synthesis, and READY builds the model and takes the finished
 * stream. From then on interact() flips one flag, playing, which the voice, the motes, the prompt
 * and the shiver of the strings follow. In the editor READY returns before building, so the node
 * pointers stay null there.
 */
#include "props/camp_guitar.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace godot {

namespace {

// C, G, A minor, F: four notes each, lowest first.
const float CHORDS[4][4] = {
	{ 130.81f, 164.81f, 196.00f, 261.63f },
	{ 98.00f, 123.47f, 146.83f, 196.00f },
	{ 110.00f, 130.81f, 164.81f, 220.00f },
	{ 87.31f, 110.00f, 130.81f, 174.61f },
};
// Four chords of 88200 samples fill TUNE_FRAMES exactly (352800). A strum rings for 35280 samples,
// 1.6 s, which is longer than the gap to the next, so neighbouring strums overlap in the mix.
constexpr int64_t CHORD_FRAMES = 88200;
constexpr int STRUM_FRAMES = 35280;
constexpr float NOTE_STAGGER = 0.015f;
constexpr int FADE_FRAMES = 2000;
const Vector3 STRINGS_REST(0, 0.08f, 0.02f);

} // namespace

void CampGuitar::_bind_methods() {
	bind_interactable_operations<CampGuitar>();
	ClassDB::bind_method(D_METHOD("get_playing"), &CampGuitar::get_playing);
	ClassDB::bind_method(D_METHOD("get_times"), &CampGuitar::get_times);
	ClassDB::bind_method(D_METHOD("get_tune_ready"), &CampGuitar::get_tune_ready);
}

void CampGuitar::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				// The synthesis touches no node, so it can begin before the model exists; build()
				// collects the result at READY.
				tune_job.start(&CampGuitar::synth_tune);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			add_to_group("interactables");
			build();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			time += static_cast<float>(get_process_delta_time());
			if (playing && strings) {
				// The offset is taken from the rest position every frame instead of being added to
				// the current one, so the strings can't drift away from the body.
				strings->set_position(STRINGS_REST + Vector3(0, 0, 0.0015f * std::sin(22.0f * time)));
			}
		} break;
		default:
			break;
	}
}

String CampGuitar::get_prompt() const {
	return String::utf8(playing ? "按 E 停下吉他" : "按 E 弹一段吉他");
}

Vector3 CampGuitar::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.45f, 0);
}

void CampGuitar::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// The flag flips first because the voice, the motes and the hint below all read its new value.
	playing = !playing;
	if (voice) {
		if (playing) {
			voice->play();
			// Only starts are counted, so playing and stopping once raises times by one.
			times++;
		} else {
			voice->stop();
		}
	}
	if (note_motes) {
		note_motes->set_emitting(playing);
	}
	flash_hint(this, String::utf8(playing ? "木吉他 · 四个和弦慢慢转" : "吉他声停了 · 火堆还在响"), 2.6f, Lookup::FROM_ROOT);
}

bool CampGuitar::get_playing() const {
	return playing;
}

int CampGuitar::get_times() const {
	return times;
}

bool CampGuitar::get_tune_ready() const {
	return tune_stream.is_valid();
}

int64_t CampGuitar::strum_offset(int p_strum) {
	// Strums are 0.92 s apart: strum 1 begins 20286 samples into the chord and strum 3 about
	// 60858. With its 1.6 s length the last one rings 0.36 s into the next chord.
	return static_cast<int64_t>(static_cast<float>(p_strum) * 0.92f * static_cast<float>(CLIP_MIX_RATE));
}

ClipSamples CampGuitar::synth_tune() {
	struct Strum {
		int64_t start;
		int length;
		int chord;
	};
	std::vector<Strum> strums;
	for (int chord = 0; chord < 4; chord++) {
		for (int strum = 0; strum < 4; strum++) {
			strums.push_back({ chord * CHORD_FRAMES + strum_offset(strum), STRUM_FRAMES, chord });
		}
	}
	float omega[4][4];
	for (int chord = 0; chord < 4; chord++) {
		for (int k = 0; k < 4; k++) {
			// The angular frequencies are worked out once here, since the lambda below runs for
			// each sample of the 16 strums.
			omega[chord][k] = static_cast<float>(Math_TAU) * CHORDS[chord][k];
		}
	}
	std::vector<float> mix(TUNE_FRAMES, 0.0f);
	add_to_mix(mix, strums, [&omega](const Strum &p_strum, int p_i) {
		const float d = clip_time(p_i);
		float g = 0.0f;
		for (int k = 0; k < 4; k++) {
			const float dk = d - NOTE_STAGGER * static_cast<float>(k);
			// The notes enter 15 ms apart, lowest first, as a hand crosses the strings: the fourth
			// starts at 45 ms. Once one note has not begun, the later ones have not either, so the
			// loop can stop.
			if (d < NOTE_STAGGER * static_cast<float>(k)) {
				break;
			}
			const float w = omega[p_strum.chord][k];
			g += (std::sin(w * dk) + 0.4f * std::sin(2.0f * w * dk) + 0.15f * std::sin(3.0f * w * dk)) * std::exp(-1.8f * dk);
		}
		// A 5 ms rise from zero avoids a click at the start of the strum. The two decays together
		// leave about 0.05 percent after 1.6 s, so the end of a strum is not heard as a cut.
		const float attack = std::clamp(d / 0.005f, 0.0f, 1.0f);
		return std::exp(-3.0f * d) * attack * g * 0.06f;
	});
	// The short fade into the loop point keeps the cut tail of the last strum from clicking.
	return normalized_samples(mix, 0.72f, FADE_FRAMES);
}

Ref<AudioStreamWAV> CampGuitar::make_tune_stream() {
	return make_clip_stream(synth_tune(), true);
}

void CampGuitar::build() {
	const Ref<Shader> shader = load_toon_shader();
	Node3D *guitar = memnew(Node3D);
	guitar->set_name("Guitar");
	guitar->set_position(Vector3(0, 0.35f, 0));
	guitar->set_rotation(Vector3(-0.35f, 0.4f, 0.12f));
	add_child(guitar);

	add_toon_sphere(guitar, shader, Vector3(), Color(0.58f, 0.34f, 0.18f), 0.2f)->set_scale(Vector3(1, 0.35f, 1.2f));
	add_toon_sphere(guitar, shader, Vector3(0, 0, -0.22f), Color(0.54f, 0.31f, 0.16f), 0.15f)->set_scale(Vector3(1, 0.35f, 1.1f));
	Ref<StandardMaterial3D> hole_material;
	hole_material.instantiate();
	hole_material->set_albedo(Color(0.08f, 0.06f, 0.04f));
	// The disc sits just above the flattened body, whose top is near 0.07, and below the strings
	// at 0.08; lower down it would sink into the wood.
	add_material_mesh(guitar, make_cylinder_mesh(0.05f, 0.05f, 0.005f, 10, 1), hole_material, Vector3(0, 0.075f, 0.02f));
	add_toon_box(guitar, shader, Vector3(0.07f, 0.04f, 0.75f), Vector3(0, 0.03f, -0.58f), Color(0.44f, 0.28f, 0.16f));
	add_toon_box(guitar, shader, Vector3(0.09f, 0.05f, 0.16f), Vector3(0, 0.03f, -0.98f), Color(0.30f, 0.22f, 0.14f));

	// The three strings hang under one pivot, so moving the pivot shifts them together, in the
	// guitar's own tilted space.
	strings = memnew(Node3D);
	strings->set_name("Strings");
	strings->set_position(STRINGS_REST);
	guitar->add_child(strings);
	for (int i = 0; i < 3; i++) {
		add_toon_box(strings, shader, Vector3(0.004f, 0.004f, 0.85f), Vector3(-0.015f + 0.015f * static_cast<float>(i), 0, -0.44f), Color(0.86f, 0.84f, 0.76f));
	}

	const Ref<SphereMesh> mote = make_sphere_mesh(0.016f, 0.032f, 5, 3);
	mote->set_material(make_fade_material(Color(1.0f, 0.86f, 0.5f, 0.8f)));
	note_motes = add_particles(this, "NoteMotes", mote, 12, 2.0, Vector3(0, 0.45f, 0), false);
	note_motes->set_one_shot(false);
	note_motes->set_direction(Vector3(0, 1, 0));
	note_motes->set_spread(25.0f);
	note_motes->set_gravity(Vector3(0.02f, 0.1f, 0));
	note_motes->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.08f);
	note_motes->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.22f);

	// This has to come before the voice is given its stream. The function and the looping match
	// the job begun on entering the tree.
	tune_stream = take_clip_stream(tune_job, &CampGuitar::synth_tune, true);

	voice = memnew(AudioStreamPlayer3D);
	voice->set_name("GuitarVoice");
	voice->set_stream(tune_stream);
	voice->set_volume_db(-11.0f);
	voice->set_unit_size(8.0f);
	voice->set_max_distance(26.0f);
	add_child(voice);
}

} // namespace godot
