/*
 * Puts up a bell on a post and lets an interaction ring it. Entering the tree starts synthesizing
 * the tone as a job, and the ready step builds the meshes and collects that job's clip for the
 * voice. Each interaction refills ring_time, which process_frame counts down and turns into the
 * swing angle, and get_ringing reads the same timer.
 */
#include "props/dock_bell.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

void DockBell::_bind_methods() {
	bind_interactable_operations<DockBell>();
	ClassDB::bind_method(D_METHOD("get_rings"), &DockBell::get_rings);
	ClassDB::bind_method(D_METHOD("get_ringing"), &DockBell::get_ringing);
}

String DockBell::get_prompt() const {
	return String::utf8("按 E 摇一下铜铃");
}

Vector3 DockBell::get_interact_pos() const {
	return get_global_position() + Vector3(0, 1.25f, 0);
}

void DockBell::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			// The job starts here so that it is already under way when build() asks for the clip
			// in the ready step, which comes after entering the tree.
			if (builds_on_entering(this)) {
				bell_job.start(&DockBell::synth_bell_tone);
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
			process_frame(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

ClipSamples DockBell::synth_bell_tone() {
	static constexpr float FREQUENCIES[4] = { 620.0f, 930.0f, 1480.0f, 2210.0f };
	static constexpr float AMPLITUDES[4] = { 0.5f, 0.3f, 0.16f, 0.08f };
	const float two_pi = static_cast<float>(Math_TAU);
	return synth_samples(TONE_FRAMES, [&](int64_t p_index) {
		const float t = clip_time(p_index);
		float sum = 0.0f;
		for (int k = 0; k < 4; k++) {
			const float decay = 1.0f + 0.5f * static_cast<float>(k);
			sum += AMPLITUDES[k] * std::sin(two_pi * FREQUENCIES[k] * t) * std::exp(-decay * t);
		}
		// The first factor climbs from 0 to 1 over 5 ms, so the wave starts without a click. The
		// second multiplies each partial's own decay: the lowest falls at 1.0 + 1.8 = 2.8 per
		// second, the highest at 2.5 + 1.8 = 4.3, so the tone grows duller as it fades.
		const float envelope = std::clamp(t / 0.005f, 0.0f, 1.0f) * std::exp(-1.8f * t);
		return sample_unit_clamp(sum * envelope, 22000.0f);
	});
}

Ref<AudioStreamWAV> DockBell::make_bell_tone() {
	return make_clip_stream(synth_bell_tone(), false);
}

void DockBell::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	add_toon_box(this, shader, Vector3(0.12f, 1.5f, 0.12f), Vector3(0, 0.75f, 0), Color(0.5f, 0.35f, 0.21f));
	add_toon_box(this, shader, Vector3(0.44f, 0.08f, 0.08f), Vector3(0.12f, 1.45f, 0), Color(0.46f, 0.32f, 0.2f));

	// Bell and clapper hang below this pivot as its children, so turning the pivot about z swings
	// both from the top.
	bell_pivot = memnew(Node3D);
	bell_pivot->set_name("Bell");
	bell_pivot->set_position(Vector3(0.3f, 1.42f, 0));
	add_child(bell_pivot);
	add_toon_mesh(bell_pivot, make_cylinder_mesh(0.03f, 0.09f, 0.14f, 10, 1), shader, Color(0.78f, 0.62f, 0.28f), Vector3(0, -0.08f, 0), Vector3(), Vector3(1, 1, 1), 0.2f);
	add_toon_mesh(bell_pivot, make_sphere_mesh(0.02f, 0.04f, 16, 8), shader, Color(0.6f, 0.46f, 0.2f), Vector3(0, -0.16f, 0));

	// The cord hangs from the arm, not from the pivot, so it stays still while the bell swings.
	add_toon_box(this, shader, Vector3(0.02f, 0.3f, 0.02f), Vector3(0.3f, 1.22f, 0), Color(0.7f, 0.62f, 0.44f));

	bell_stream = take_clip_stream(bell_job, &DockBell::synth_bell_tone, false);
	bell_player = add_voice(this, "BellVoice", bell_stream, -6.0f, 60.0f);
	bell_player->set_position(Vector3(0.3f, 1.35f, 0));
}

void DockBell::process_frame(float p_delta) {
	if (ring_time > 0.0f) {
		// The last step can land slightly below zero. Readers test for more than 0, so a negative
		// rest counts as finished.
		ring_time -= p_delta;
	}
	if (!bell_pivot) {
		return;
	}
	// The frame that runs the swing out hangs the bell straight at once, not one frame later.
	const float t = ring_time;
	// The swing's reach is 0.25 rad per second left: 0.6 rad at 2.4 s, 0.25 rad at 1 s, nothing at
	// 0, so it settles without a jump.
	bell_pivot->set_rotation(t > 0.0f ? Vector3(0, 0, 0.25f * t * std::sin(18.0f * t)) : Vector3());
}

void DockBell::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// A press during a swing restarts the full time instead of adding to it, yet still counts as a
	// ring.
	ring_time = SWING_SECONDS;
	rings++;
	if (bell_player && bell_stream.is_valid()) {
		bell_player->play();
	}
	flash_hint(this, String::utf8("铜铃在水面上荡开 · 远处有鸟惊起"), 2.8f, Lookup::FROM_ROOT);
}

} // namespace godot
