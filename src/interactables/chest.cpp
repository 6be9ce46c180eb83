/*
 * Builds a chest out of toon boxes and runs its lid, its sounds and its one-time find. interact()
 * sets the target open_amount to 0 or 1, and _process() moves open_progress toward it and turns
 * the lid pivot to match, so the two differ while the lid is moving. The looted flag is set by an
 * opening or by set_looted(), and both paths share build_loot() and the loot_node test. READY has
 * to come first, because it makes the lid and the audio players that the later calls use.
 */
#include "interactables/chest.h"

#include "kit/clips.h"
#include "kit/collision.h"
#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/mesh.h"

#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/core/memory.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const Color CHEST_WOOD(0.45f, 0.29f, 0.17f, 1.0f);
const Color CHEST_BAND(0.28f, 0.18f, 0.1f, 1.0f);
const Color CHEST_BRASS(0.85f, 0.7f, 0.35f, 1.0f);

} // namespace

void Chest::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_prompt"), &Chest::get_prompt);
	ClassDB::bind_method(D_METHOD("get_interact_pos"), &Chest::get_interact_pos);
	ClassDB::bind_method(D_METHOD("get_interact_distance"), &Chest::get_interact_distance);
	ClassDB::bind_method(D_METHOD("interact", "player_pos"), &Chest::interact);
	ClassDB::bind_method(D_METHOD("is_open"), &Chest::is_open);
	ClassDB::bind_method(D_METHOD("is_looted"), &Chest::is_looted);
	ClassDB::bind_method(D_METHOD("set_looted", "looted"), &Chest::set_looted);
	// Sent at each opening; chest_looted comes just before it, and only if the looted flag was
	// still clear. Closing sends no signal.
	ADD_SIGNAL(MethodInfo("chest_opened"));
	ADD_SIGNAL(MethodInfo("chest_looted"));
}

void Chest::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				// ENTER_TREE comes before READY, so the job has already been started when
				// take_clip_stream() asks for its result there.
				chime_job.start(&Chest::synth_chime);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build();
			open_sound = load_open_creak("door_open_creak.wav");
			close_sound = load_close_creak();
			chest_audio = add_sfx_player(this, "ChestAudio", 6.0f, 25.0f);
			chime_stream = take_clip_stream(chime_job, &Chest::synth_chime, false);
			chime_player = add_sfx_player(this, "DiscoverChime", 6.0f, 25.0f);
			add_to_group("interactables");
			set_process(true);
		} break;
		case NOTIFICATION_EXIT_TREE: {
			if (in_editor()) {
				return;
			}
			// The players let go of their streams before the members drop theirs, so the chest no
			// longer holds the clips after the unref calls.
			for (AudioStreamPlayer3D *player : { chest_audio, chime_player }) {
				if (player) {
					player->stop();
					player->set_stream(Ref<AudioStream>());
				}
			}
			open_sound.unref();
			close_sound.unref();
			chime_stream.unref();
			loot_node = nullptr;
		} break;
		default:
			break;
	}
}

ClipSamples Chest::synth_chime() {
	struct Note {
		float start;
		float frequency;
		float decay;
	};
	// The second note starts 0.18 s after the first, which by then has decayed to exp(-15 * 0.18),
	// about 0.07 of its first strength, so the two hardly overlap.
	const Note notes[2] = { { 0.02f, 660.0f, 15.0f }, { 0.2f, 880.0f, 11.0f } };
	const float tau = static_cast<float>(Math_TAU);
	ClipSamples data = make_clip_samples(CHIME_FRAMES);
	for (int i = 0; i < CHIME_FRAMES; i++) {
		const float t = static_cast<float>(i) / static_cast<float>(CLIP_MIX_RATE);
		float v = 0.0f;
		for (const Note &note : notes) {
			const float u = t - note.start;
			// Before its start a note has a negative u, for which the decay factor would be above
			// 1 and the note would sound early and too loud.
			if (u >= 0.0f) {
				v += (std::sin(tau * note.frequency * u) + 0.3f * std::sin(2.0f * tau * note.frequency * u)) * std::exp(-note.decay * u) * 0.36f;
			}
		}
		// One note stays within 1.3 * 0.36 = 0.468, so two could reach 0.936 at most; the clamp
		// holds their sum to 0.8.
		set_clip_sample(data, i, sample_full_scale(std::clamp(v, -0.8f, 0.8f)));
	}
	return data;
}

Ref<AudioStreamWAV> Chest::make_chime_stream() {
	return make_clip_stream(synth_chime(), false);
}

void Chest::build() {
	const Ref<Shader> toon = load_toon_shader();

	StaticBody3D *body = add_static_body(this, "Body");
	add_toon_box(body, toon, Vector3(0.9f, 0.5f, 0.55f), Vector3(0.0f, 0.25f, 0.0f), CHEST_WOOD);
	// The body is a solid box with its top at y 0.5. This dark slab ends at 0.51, so with the lid
	// up it shows as the inside.
	add_toon_box(body, toon, Vector3(0.8f, 0.06f, 0.45f), Vector3(0.0f, 0.48f, 0.02f), Color(0.14f, 0.09f, 0.05f, 1.0f));
	add_toon_box(body, toon, Vector3(0.1f, 0.14f, 0.03f), Vector3(0.0f, 0.4f, 0.285f), CHEST_BRASS);
	for (const Vector3 &corner : { Vector3(-0.42f, 0.26f, -0.24f), Vector3(-0.42f, 0.26f, 0.24f), Vector3(0.42f, 0.26f, -0.24f), Vector3(0.42f, 0.26f, 0.24f) }) {
		add_toon_box(body, toon, Vector3(0.07f, 0.52f, 0.08f), corner, CHEST_BAND);
	}
	add_box_collision(body, Vector3(0.9f, 0.5f, 0.55f), Vector3(0.0f, 0.25f, 0.0f));

	lid_pivot = memnew(Node3D);
	lid_pivot->set_name("LidPivot");
	// The pivot lies on the body's top back edge. The lid sits half its own thickness (0.06) above
	// it and 0.275 forward, so when closed it rests centred on the body, and turning the pivot
	// lifts its front edge. The lid's collision box is under the same pivot and moves with it.
	lid_pivot->set_position(Vector3(0.0f, 0.5f, -0.275f));
	add_child(lid_pivot);
	StaticBody3D *lid = add_static_body(lid_pivot, "Lid", Vector3(0.0f, 0.06f, 0.275f));
	add_toon_box(lid, toon, Vector3(0.94f, 0.12f, 0.59f), Vector3(), CHEST_WOOD);
	add_toon_box(lid, toon, Vector3(0.94f, 0.03f, 0.08f), Vector3(0.0f, 0.075f, -0.18f), CHEST_BAND);
	add_toon_box(lid, toon, Vector3(0.94f, 0.03f, 0.08f), Vector3(0.0f, 0.075f, 0.18f), CHEST_BAND);
	add_toon_box(lid, toon, Vector3(0.09f, 0.08f, 0.03f), Vector3(0.0f, -0.09f, 0.295f), CHEST_BRASS);
	add_box_collision(lid, Vector3(0.94f, 0.12f, 0.59f), Vector3());
}

// Callers check that loot_node is null first; a second call would add another blanket and lose the
// pointer to the first.
void Chest::build_loot() {
	const Ref<Shader> toon = load_toon_shader();
	loot_node = memnew(Node3D);
	loot_node->set_name("PicnicBlanket");
	loot_node->set_position(Vector3(-0.95f, 0.0175f, 0.3f));
	loot_node->set_rotation(Vector3(0.0f, -0.4f, 0.0f));
	add_child(loot_node);
	const Color cream(0.92f, 0.88f, 0.8f, 1.0f);
	const Color wicker_dark(0.45f, 0.3f, 0.16f, 1.0f);
	add_toon_box(loot_node, toon, Vector3(1.05f, 0.035f, 0.72f), Vector3(0.0f, 0.0175f, 0.0f), Color(0.7f, 0.24f, 0.2f, 1.0f));
	// The stripes are 0.042 high against the blanket's 0.035, so their tops stand 7 mm clear and
	// do not flicker against it.
	add_toon_box(loot_node, toon, Vector3(1.05f, 0.042f, 0.1f), Vector3(0.0f, 0.021f, -0.2f), cream);
	add_toon_box(loot_node, toon, Vector3(1.05f, 0.042f, 0.1f), Vector3(0.0f, 0.021f, 0.2f), cream);
	add_toon_box(loot_node, toon, Vector3(0.3f, 0.16f, 0.22f), Vector3(0.28f, 0.08f, -0.28f), Color(0.55f, 0.38f, 0.2f, 1.0f));
	add_toon_box(loot_node, toon, Vector3(0.32f, 0.03f, 0.24f), Vector3(0.28f, 0.17f, -0.28f), wicker_dark);
	add_toon_box(loot_node, toon, Vector3(0.34f, 0.025f, 0.05f), Vector3(0.28f, 0.205f, -0.28f), wicker_dark);
}

String Chest::get_prompt() const {
	// Tests the target, not the lid's progress, so the prompt changes as soon as a press is
	// accepted.
	return String::utf8(open_amount > 0.5f ? "按 E 关闭木箱" : "按 E 打开木箱");
}

Vector3 Chest::get_interact_pos() const {
	return get_global_position() + Vector3(0.0f, 0.6f, 0.0f);
}

float Chest::get_interact_distance() const {
	return 1.8f;
}

void Chest::interact(const Vector3 &) {
	// A press during a swing is ignored. The exact comparison relies on hinge_step() ending
	// precisely on the target; an ease that only came close would block the chest for good.
	if (open_progress != open_amount) {
		return;
	}
	if (open_amount > 0.5f) {
		open_amount = 0.0f;
		if (chest_audio && close_sound.is_valid()) {
			chest_audio->set_stream(close_sound);
			chest_audio->set_volume_db(-6.0f);
			chest_audio->play();
		}
		return;
	}
	// Set before the signals, so a handler called from emit_signal() already finds is_open() true.
	open_amount = 1.0f;
	if (!looted) {
		emit_signal("chest_looted");
		// A handler may already have restored the flag (and the blanket) meanwhile.
		if (!looted) {
			looted = true;
			if (!loot_node) {
				build_loot();
			}
		}
		// Outside the inner test, so the chime also follows when a handler has set the flag
		// itself.
		chime_delay = CHIME_DELAY;
	}
	emit_signal("chest_opened");
	if (chest_audio && open_sound.is_valid()) {
		chest_audio->set_stream(open_sound);
		chest_audio->set_volume_db(-6.0f);
		chest_audio->play();
	}
}

bool Chest::is_open() const {
	return open_amount > 0.5f;
}

bool Chest::is_looted() const {
	return looted;
}

void Chest::set_looted(bool p_looted) {
	if (p_looted == looted) {
		return;
	}
	looted = p_looted;
	// Clearing the flag leaves the blanket in place, and this test keeps a later looting from
	// laying a second one.
	if (looted && !loot_node) {
		build_loot();
	}
}

void Chest::_process(double p_delta) {
	const float delta = static_cast<float>(p_delta);
	if (open_progress != open_amount && lid_pivot) {
		open_progress = hinge_step(open_progress, open_amount, delta * LID_RATE);
		// A negative turn about x raises the front edge, up to 1.45 rad or about 83 degrees.
		lid_pivot->set_rotation(Vector3(-LID_OPEN_ANGLE * smoothstep_unit(open_progress), 0.0f, 0.0f));
	}
	// With frames of 0.1 s, 0.55 falls below 0 on the sixth frame. The value then stays there, so
	// the chime plays once. It has its own player and does not cut off the creak.
	if (chime_delay > 0.0f) {
		chime_delay -= delta;
		if (chime_delay <= 0.0f && chime_player && chime_stream.is_valid()) {
			chime_player->set_stream(chime_stream);
			chime_player->set_volume_db(-4.0f);
			chime_player->play();
		}
	}
}

} // namespace godot
