/*
 * Composes a short tune from a fixed seed, renders it to samples and plays it from a box with a
 * turning crank. Rendering is started as a job on entering the tree, and build collects the result
 * as a looping stream in READY. The synthesis methods are static and use no node state, so they
 * give the same tune on every call. After that, interact toggles the playing flag together with
 * sound and motes, and PROCESS turns the crank while the flag is set.
 */
#include "props/music_box.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const Color MUSIC_BOX_DARK_WOOD(0.42f, 0.28f, 0.15f);
const Color MUSIC_BOX_WOOD(0.58f, 0.42f, 0.24f);
const Color BRASS(0.78f, 0.62f, 0.28f);
// The 32 slots of this length make ten seconds, so it has to change together with SLOTS,
// TUNE_FRAMES and the two note lengths.
constexpr float SLOT_SECONDS = 0.3125f;
constexpr int MUSIC_BOX_FADE_FRAMES = 1400;
// Semitones above the octave's root for the five scale steps.
const int PENTATONIC[5] = { 0, 2, 4, 7, 9 };

// The tune's note generator: a 32-bit linear congruential sequence read from bits 8 to 23.
struct NoteDraws {
	uint32_t state = MusicBox::TUNE_SEED;
	uint32_t next() {
		// Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. The lowest bits of
		// such a generator repeat quickly, so next drops them.
		state = state * 1664525u + 1013904223u;
		return (state >> 8) & 0xFFFFu;
	}
	float fraction() { return static_cast<float>(next()) / 65535.0f; }
};

} // namespace

void MusicBox::_bind_methods() {
	bind_interactable_operations<MusicBox>();
	ClassDB::bind_method(D_METHOD("get_playing"), &MusicBox::get_playing);
	ClassDB::bind_method(D_METHOD("get_tune_ready"), &MusicBox::get_tune_ready);
	ClassDB::bind_method(D_METHOD("get_note_count"), &MusicBox::get_note_count);
	ClassDB::bind_method(D_METHOD("get_crank_angle"), &MusicBox::get_crank_angle);
}

String MusicBox::get_prompt() const {
	return String::utf8(playing ? "按 E 停下八音盒" : "按 E 给八音盒上弦");
}

Vector3 MusicBox::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.55f, 0);
}

float MusicBox::get_crank_angle() const {
	return crank ? crank->get_rotation().x : 0.0f;
}

std::vector<MusicBox::Note> MusicBox::compose() {
	std::vector<Note> notes;
	NoteDraws draws;
	int index = 6;
	for (int slot = 0; slot < SLOTS; slot++) {
		// The order and number of draws define the melody: a rest uses one draw and a note four,
		// so adding or removing one changes everything after it. About 12% of slots are rests.
		if (draws.fraction() < 0.12f) {
			continue;
		}
		// A random walk of -2 to 2 scale steps. Roughly 28% of notes get an extra push, upward in
		// the first 16 slots and downward afterwards, so the tune tends to rise and then fall
		// back. The clamp holds it within two octaves.
		int step = static_cast<int>(draws.next() % 5u) - 2;
		if (draws.fraction() > 0.72f) {
			step += slot < 16 ? 1 : -1;
		}
		index = std::clamp(index + step, 0, 9);
		draws.next();
		const bool long_note = (draws.state >> 8) & 1u;
		Note note;
		note.slot = slot;
		note.index = index;
		note.length = long_note ? LONG_NOTE : SHORT_NOTE;
		// Index 7 is octave 1, step 2: 60 + 12 + 4 = 76, seven semitones above A4 (69), or about
		// 659 Hz.
		const int midi = 60 + 12 * (index / 5) + PENTATONIC[index % 5];
		note.frequency = 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
		note.start = static_cast<int64_t>(std::floor(static_cast<float>(slot) * SLOT_SECONDS * static_cast<float>(CLIP_MIX_RATE)));
		notes.push_back(note);
	}
	return notes;
}

ClipSamples MusicBox::synth_tune() {
	// Mixed in floating point because a long note lasts about two slots and can overlap the next
	// one; the sum is brought to sample range afterwards.
	std::vector<float> mix(TUNE_FRAMES, 0.0f);
	add_to_mix(mix, compose(), [](const Note &p_note, int p_k) {
		const float w = static_cast<float>(Math_TAU) * p_note.frequency;
		const float t = clip_time(p_k);
		const float attack = std::fmin(std::fmax(t / 0.006f, 0.0f), 1.0f);
		// The tone plus two weaker overtones, with a 6 ms attack to avoid a click. The decay
		// leaves about a quarter of the volume after one slot, like a plucked metal tooth.
		return (std::sin(w * t) + 0.35f * std::sin(2.0f * w * t) + 0.12f * std::sin(3.0f * w * t)) * attack * std::exp(-4.5f * t) * 0.22f;
	});
	return normalized_samples(mix, 0.72f, MUSIC_BOX_FADE_FRAMES);
}

Ref<AudioStreamWAV> MusicBox::make_tune_stream(int *r_note_count) {
	if (r_note_count) {
		*r_note_count = static_cast<int>(compose().size());
	}
	return make_clip_stream(synth_tune(), true);
}

void MusicBox::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				tune_job.start(&MusicBox::synth_tune);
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
			if (playing) {
				// crank_time is not reset by interact, so the crank resumes at the angle where it
				// stopped. It turns at 7 radians per second.
				crank_time += static_cast<float>(get_process_delta_time());
				if (crank) {
					crank->set_rotation(Vector3(7.0f * crank_time, 0, 0));
				}
			}
		} break;
		default:
			break;
	}
}

void MusicBox::build() {
	const Ref<Shader> shader = load_toon_shader();
	add_toon_box(this, shader, Vector3(0.16f, 0.30f, 0.16f), Vector3(0, 0.15f, 0), MUSIC_BOX_DARK_WOOD);
	add_toon_box(this, shader, Vector3(0.46f, 0.04f, 0.40f), Vector3(0, 0.32f, 0), MUSIC_BOX_WOOD);
	add_toon_box(this, shader, Vector3(0.34f, 0.20f, 0.26f), Vector3(0, 0.44f, 0), MUSIC_BOX_WOOD);
	add_toon_box(this, shader, Vector3(0.36f, 0.035f, 0.28f), Vector3(0, 0.557f, 0), MUSIC_BOX_DARK_WOOD);
	add_toon_box(this, shader, Vector3(0.30f, 0.02f, 0.22f), Vector3(0, 0.575f, 0), Color(0.30f, 0.20f, 0.11f));

	MeshInstance3D *drum = add_toon_mesh(this, make_cylinder_mesh(0.055f, 0.055f, 0.28f, 12, 1), shader, BRASS, Vector3(0, 0.445f, 0.132f), Vector3(0, 0, static_cast<float>(Math_PI) / 2.0f), Vector3(1, 1, 1), 0.5f);
	drum->set_name("Drum");
	for (int i = 0; i < 10; i++) {
		// Ten pins a tenth of a turn apart (0.628 is about 2π/10) wind around the drum's surface:
		// the radius and centre match the cylinder above, and x runs from -0.12 to 0.123, inside
		// its half length of 0.14.
		const float a = 0.628f * static_cast<float>(i);
		add_toon_sphere(this, shader, Vector3(-0.12f + 0.027f * static_cast<float>(i), 0.445f + 0.055f * std::cos(a), 0.132f + 0.055f * std::sin(a)), Color(0.62f, 0.50f, 0.24f), 0.008f);
	}

	crank = memnew(Node3D);
	crank->set_name("Crank");
	crank->set_position(Vector3(0.21f, 0.47f, 0));
	add_child(crank);
	// The arm is shifted by half its length so that it starts at the crank's pivot and swings
	// about it, with the handle at the outer end.
	add_toon_box(crank, shader, Vector3(0.14f, 0.02f, 0.02f), Vector3(0.07f, 0, 0), BRASS);
	add_toon_box(crank, shader, Vector3(0.025f, 0.10f, 0.025f), Vector3(0.14f, 0.05f, 0), BRASS);

	Ref<StandardMaterial3D> glow = make_fade_material(Color(1.0f, 0.88f, 0.52f, 0.85f));
	glow->set_blend_mode(BaseMaterial3D::BLEND_MODE_ADD);
	const Ref<SphereMesh> mote = make_sphere_mesh(0.018f, 0.036f, 5, 3);
	mote->set_material(glow);
	note_motes = memnew(CPUParticles3D);
	note_motes->set_name("NoteMotes");
	note_motes->set_amount(14);
	note_motes->set_lifetime(1.8);
	note_motes->set_mesh(mote);
	note_motes->set_direction(Vector3(0, 1, 0));
	note_motes->set_spread(28.0f);
	note_motes->set_gravity(Vector3(0.03f, 0.12f, 0.02f));
	note_motes->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.1f);
	note_motes->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.26f);
	note_motes->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	note_motes->set_emission_sphere_radius(0.12f);
	note_motes->set_position(Vector3(0, 0.62f, 0));
	// Particles emit by default, so this keeps the box quiet until it is wound.
	note_motes->set_emitting(false);
	add_child(note_motes);

	// The job hands over samples alone, so the notes are composed again to count them; the fixed
	// seed makes the count match the tune.
	note_count = static_cast<int>(compose().size());
	tune = take_clip_stream(tune_job, &MusicBox::synth_tune, true);
	voice = add_voice(this, "MusicVoice", tune, -11.0f, 28.0f);
	voice->set_unit_size(9.0f);
}

void MusicBox::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	if (playing) {
		// Motes already in the air live out their time, as only new ones are stopped.
		playing = false;
		if (voice) {
			voice->stop();
		}
		if (note_motes) {
			note_motes->set_emitting(false);
		}
		return;
	}
	playing = true;
	if (voice && tune.is_valid()) {
		// Playback begins at the first note on every start, not where it was last stopped.
		voice->play(0.0f);
	}
	if (note_motes) {
		note_motes->restart();
		note_motes->set_emitting(true);
	}
	flash_hint(this, String::utf8("上弦 · 八音盒叮叮咚咚地唱起来"), 3.0f, Lookup::FROM_ROOT);
	// Reached on a start but not on a stop, so one on-and-off cycle is reported once.
	call_if_present(find_from_root<Node>(this, "GameDirector"), "on_music_box_played");
}

} // namespace godot
