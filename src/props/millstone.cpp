/*
 * Runs a hand mill through timed grinds. The rumble is started as a clip job on entering the tree
 * and collected by build in READY. Pressing E sets grinding, which lets PROCESS call step until
 * GRIND_TIME has passed; step then clears the flag, adds flour and shows a hint. The grinding flag
 * is the whole state machine: it also picks the prompt and blocks a second start.
 */
#include "props/millstone.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <cmath>
#include <random>

namespace godot {

namespace {

const Color MILLSTONE_LEG_WOOD(0.50f, 0.35f, 0.21f);

} // namespace

void Millstone::_bind_methods() {
	bind_interactable_operations<Millstone>();
	ClassDB::bind_method(D_METHOD("get_grinding"), &Millstone::get_grinding);
	ClassDB::bind_method(D_METHOD("get_flour_level"), &Millstone::get_flour_level);
	ClassDB::bind_method(D_METHOD("get_grinds"), &Millstone::get_grinds);
}

String Millstone::get_prompt() const {
	return String::utf8(grinding ? "石轮吱呀吱呀地转…" : "按 E 推一推石磨");
}

Vector3 Millstone::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.7f, 0);
}

ClipSamples Millstone::synth_rumble() {
	// A fixed seed and local state make each call return the same samples. The generator, phase
	// and filter value carry over from one frame to the next, so the result depends on frames
	// being made in order.
	std::mt19937 noise(GRIND_SEED);
	float phase = 0.0f;
	float low = 0.0f;
	return synth_samples(GRIND_FRAMES, [&noise, &phase, &low](int64_t p_frame) {
		const float t = clip_time(p_frame);
		// Fades in over the first 0.1 seconds and out from 1.8 to 2.0, so the clip neither starts
		// nor ends with a click. A longer GRIND_FRAMES would add silence unless the 2.0 here
		// changes too.
		const float envelope = std::fmin(std::fmax(t / 0.1f, 0.0f), 1.0f) * std::fmin(std::fmax((2.0f - t) / 0.2f, 0.0f), 1.0f);
		// The pitch wobbles between 75 and 115 Hz, so phase is summed frame by frame; multiplying
		// the current pitch by t would bend the tone wrongly.
		phase += (95.0f + 20.0f * std::sin(18.0f * t)) * static_cast<float>(Math_TAU) / static_cast<float>(CLIP_MIX_RATE);
		// A one-pole low-pass: the value moves 8% of the way to the new noise sample, which dulls
		// hiss into a rumble.
		low += (rand_unit(noise) - 0.5f - low) * 0.08f;
		const float sample = (0.7f + 0.3f * std::sin(6.0f * t)) * envelope * (0.35f * std::sin(phase) + 1.5f * low);
		// The clamp keeps the value inside the 16-bit range before the cast.
		return static_cast<int16_t>(std::fmin(std::fmax(sample * 26000.0f, -26000.0f), 26000.0f));
	});
}

Ref<AudioStreamWAV> Millstone::make_rumble() {
	return make_clip_stream(synth_rumble(), false);
}

void Millstone::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				grind_job.start(&Millstone::synth_rumble);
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
			if (grinding) {
				step(static_cast<float>(get_process_delta_time()));
			}
		} break;
		default:
			break;
	}
}

void Millstone::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_terrain(this, find_from_root<TerrainBuilder>(this, "Terrain"), 0.0f);

	add_toon_box(this, shader, Vector3(0.10f, 0.90f, 0.10f), Vector3(-0.34f, 0.45f, -0.2f), MILLSTONE_LEG_WOOD);
	add_toon_box(this, shader, Vector3(0.10f, 0.90f, 0.10f), Vector3(0.34f, 0.45f, -0.2f), MILLSTONE_LEG_WOOD);
	stone_wheel = memnew(Node3D);
	stone_wheel->set_name("StoneWheel");
	stone_wheel->set_position(Vector3(0, 0.55f, 0));
	stone_wheel->set_rotation(Vector3(0, 0, static_cast<float>(Math_PI) / 2.0f));
	add_child(stone_wheel);
	add_toon_mesh(stone_wheel, make_cylinder_mesh(0.38f, 0.38f, 0.12f, 16, 1), shader, Color(0.56f, 0.54f, 0.50f), Vector3(), Vector3(), Vector3(1, 1, 1), 0.2f);
	add_toon_box(this, shader, Vector3(0.10f, 0.10f, 0.55f), Vector3(0, 0.55f, 0), Color(0.42f, 0.40f, 0.36f));
	crank = memnew(Node3D);
	crank->set_name("Crank");
	crank->set_position(Vector3(0, 0.55f, 0.3f));
	add_child(crank);
	add_toon_box(crank, shader, Vector3(0.05f, 0.05f, 0.20f), Vector3(0, 0.1f, 0), Color(0.46f, 0.32f, 0.20f));
	add_toon_box(this, shader, Vector3(0.70f, 0.10f, 0.30f), Vector3(0, 0.15f, 0.45f), Color(0.54f, 0.38f, 0.24f));
	// The starting scale of 0.4 is what step computes for a flour level of zero; change both
	// together.
	flour_pile = add_toon_mesh(this, make_sphere_mesh(0.16f, 0.2f, 8, 4), shader, Color(0.95f, 0.93f, 0.87f), Vector3(0, 0.22f, 0.45f), Vector3(), Vector3(0.4f, 0.4f, 0.4f), 0.3f);

	grind_stream = take_clip_stream(grind_job, &Millstone::synth_rumble, false);
	grind_voice = add_voice(this, "GrindVoice", grind_stream, -10.0f, 16.0f);
}

void Millstone::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// A press during a grind is dropped, so it neither restarts the sound nor counts twice.
	if (grinding) {
		return;
	}
	grinds++;
	grinding = true;
	grind_time = 0.0f;
	if (grind_voice && grind_stream.is_valid()) {
		grind_voice->play(0.0f);
	}
}

void Millstone::step(float p_delta) {
	grind_time += p_delta;
	if (stone_wheel) {
		Vector3 turn = stone_wheel->get_rotation();
		// Added to the current angle, so the next grind carries on from where the wheel stopped.
		turn.z -= 5.0f * p_delta;
		stone_wheel->set_rotation(turn);
	}
	if (crank) {
		crank->set_rotation(Vector3(0, 0, 0.6f * std::sin(5.0f * grind_time)));
	}
	if (grind_time > GRIND_TIME) {
		grinding = false;
		// Flour arrives at the end of a grind, while grinds is counted at its start. The first
		// grind gives level 0.25 and scale 0.55, the fourth gives 1.0 and 1.0, and later ones
		// leave the heap full.
		flour_level = std::fmin(1.0f, flour_level + 0.25f);
		if (flour_pile) {
			const float heap = 0.4f + 0.6f * flour_level;
			flour_pile->set_scale(Vector3(heap, heap, heap));
		}
		flash_hint(this, String::utf8("磨出一些面粉 · 槽里积了一小堆"), 2.6f, Lookup::FROM_ROOT);
	}
}

} // namespace godot
