/*
 * Runs a garden sprinkler that interact() switches on and off and that stops by itself when its
 * time is up. The state is the flag on: both ways of changing it set the flag first and then call
 * switch_spray(), which brings the particles and the sound into line with it. While it is on,
 * process_frame() counts down run_time and turns the head. The spray noise is requested on
 * entering the tree and collected at the end of build().
 */
#include "props/sprinkler.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>

#include <cmath>
#include <random>

namespace godot {

void Sprinkler::_bind_methods() {
	bind_interactable_operations<Sprinkler>();
	ClassDB::bind_method(D_METHOD("get_on"), &Sprinkler::get_on);
	ClassDB::bind_method(D_METHOD("get_uses"), &Sprinkler::get_uses);
}

String Sprinkler::get_prompt() const {
	return String::utf8(on ? "按 E 关掉洒水器" : "按 E 打开洒水器");
}

Vector3 Sprinkler::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.5f, 0);
}

ClipSamples Sprinkler::synth_spray() {
	// The fixed seed starts the generator from the same state on each call, so the noise does not
	// vary between runs.
	std::mt19937 rng(SPRAY_SEED);
	float low = 0.0f;
	ClipSamples data = make_clip_samples(SPRAY_FRAMES);
	for (int64_t j = 0; j < SPRAY_FRAMES; j++) {
		const float c = rand_unit(rng) - 0.5f;
		low += 0.25f * (c - low);
		// Subtracting the low-passed part leaves the hiss. The sine swings its level between 0.4
		// and 1.0, nearly two times a second, like water coming round.
		const float s = (0.7f + 0.3f * std::sin(12.0f * clip_time(j))) * 0.5f * (c - low);
		set_clip_sample(data, j, sample_unit_clamp(s, 18000.0f));
	}
	return data;
}

Ref<AudioStreamWAV> Sprinkler::make_spray_sound() {
	return make_clip_stream(synth_spray(), true);
}

void Sprinkler::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				spray_job.start(&Sprinkler::synth_spray);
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

void Sprinkler::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);

	add_toon_box(this, shader, Vector3(0.06f, 0.4f, 0.06f), Vector3(0, 0.2f, 0), Color(0.5f, 0.52f, 0.54f));
	for (int k = 0; k < 3; k++) {
		// 2.094 is about a third of a turn, so the legs stand at 0, 120 and 240 degrees. The tilt
		// is built from the same angle, which makes each leg lean along its own radius.
		const float a = 2.094f * static_cast<float>(k);
		add_toon_box(this, shader, Vector3(0.03f, 0.3f, 0.03f), Vector3(0.1f * std::cos(a), 0.14f, 0.1f * std::sin(a)), Color(0.4f, 0.42f, 0.44f), Vector3(0.35f * std::sin(a), 0, -0.35f * std::cos(a)));
	}
	head = memnew(Node3D);
	head->set_name("SprinklerHead");
	head->set_position(Vector3(0, 0.44f, 0));
	add_child(head);
	add_toon_mesh(head, make_cylinder_mesh(0.05f, 0.06f, 0.07f, 8, 1), shader, Color(0.62f, 0.58f, 0.30f), Vector3(), Vector3(), Vector3(1, 1, 1), 0.2f);
	// Two arms of 0.3, centred 0.15 to either side, meet on the head's axis and turn with it.
	add_toon_box(head, shader, Vector3(0.3f, 0.025f, 0.025f), Vector3(0.15f, 0.02f, 0), Color(0.66f, 0.62f, 0.32f));
	add_toon_box(head, shader, Vector3(0.3f, 0.025f, 0.025f), Vector3(-0.15f, 0.02f, 0), Color(0.66f, 0.62f, 0.32f));

	const Ref<SphereMesh> droplet = make_sphere_mesh(0.012f, 0.024f, 4, 2);
	droplet->set_material(make_fade_material(Color(0.8f, 0.92f, 1.0f, 0.55f)));
	spray = memnew(CPUParticles3D);
	spray->set_name("Spray");
	// The spray hangs on the sprinkler and not on the head, so turning the head does not rotate
	// it.
	spray->set_position(Vector3(0, 0.47f, 0));
	spray->set_amount(70);
	spray->set_lifetime(1.1);
	spray->set_mesh(droplet);
	spray->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	spray->set_emission_sphere_radius(0.06f);
	spray->set_direction(Vector3(0, 0.35f, 0));
	spray->set_spread(80.0f);
	spray->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 1.2f);
	spray->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 2.2f);
	spray->set_gravity(Vector3(0, -3.2f, 0));
	spray->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	spray->set_emitting(false);
	add_child(spray);

	spray_stream = take_clip_stream(spray_job, &Sprinkler::synth_spray, true);
	spray_voice = add_voice(this, "SprayVoice", spray_stream, -15.0f, 18.0f);
}

void Sprinkler::process_frame(float p_delta) {
	if (!on) {
		return;
	}
	run_time -= p_delta;
	if (head) {
		// Scaled by the frame time, so the turning speed does not depend on the frame rate.
		head->set_rotation(Vector3(0, head->get_rotation().y + HEAD_TURN_RATE * p_delta, 0));
	}
	if (run_time <= 0.0f) {
		// The flag must change before the call, because switch_spray() reads it. Running out shows
		// no hint.
		on = false;
		switch_spray();
	}
}

void Sprinkler::switch_spray() {
	if (spray) {
		spray->set_emitting(on);
	}
	if (spray_voice) {
		if (on) {
			spray_voice->play(0.0f);
		} else {
			spray_voice->stop();
		}
	}
}

void Sprinkler::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	on = !on;
	if (on) {
		// Only switching on counts as a use, and it grants the full RUN_TIME whatever was left
		// from the last run.
		uses++;
		run_time = RUN_TIME;
	}
	switch_spray();
	flash_hint(this, String::utf8(on ? "洒水器转起来 · 水珠在阳光里发亮" : "洒水器停了 · 叶子上还挂着水"), 2.6f, Lookup::FROM_ROOT);
}

} // namespace godot
