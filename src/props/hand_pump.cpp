/*
 * Runs a pump whose every press is turned into motion over the frames that follow. interact
 * restarts flow_time, raises water_level and plays the sound; step, called each frame, derives the
 * handle angle, the stream, the trough surface and the splash ring from those two values and
 * anim_time. The clip's job starts on entering the tree and build collects its result on ready, so
 * the order of those two notifications matters. step and interact test the node pointers they use,
 * since these stay null until build has run.
 */
#include "props/hand_pump.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>

#include <cmath>
#include <random>

namespace godot {

namespace {

const Color RIM_WOOD(0.44f, 0.30f, 0.20f);
const Color SPOUT_IRON(0.20f, 0.24f, 0.22f);
const Color SPLASH(0.80f, 0.90f, 0.96f);

} // namespace

void HandPump::_bind_methods() {
	bind_interactable_operations<HandPump>();
	ClassDB::bind_method(D_METHOD("get_pumps"), &HandPump::get_pumps);
	ClassDB::bind_method(D_METHOD("is_flowing"), &HandPump::is_flowing);
	ClassDB::bind_method(D_METHOD("get_water_level"), &HandPump::get_water_level);
}

String HandPump::get_prompt() const {
	return String::utf8("按 E 压水");
}

Vector3 HandPump::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.85f, 0);
}

// Static and free of member state, so the job can run it without touching the node. The generator
// and low carry over from one frame to the next, so the sound depends on the frames being asked
// for in rising order; the fixed seed makes it the same each time.
ClipSamples HandPump::synth_pump() {
	std::mt19937 noise(PUMP_SEED);
	float low = 0.0f;
	return synth_samples(PUMP_FRAMES, [&noise, &low](int64_t p_frame) {
		const float t = clip_time(p_frame);
		const float u = rand_unit(noise);
		float sample = 0.0f;
		if (t < 0.34f) {
			// The phase is f times t, so the heard pitch falls twice as fast as f does: f goes
			// from 210 to 108 over 0.34 s, while the pitch follows 210 - 600t and ends near 6. The
			// second sine is an octave higher, and the half sine envelope brings the creak to zero
			// at both ends.
			const float f = 210.0f - 300.0f * t;
			sample = ((std::sin(6.28318f * f * t) + 0.35f * std::sin(12.56637f * f * t)) * 0.22f + (u - 0.5f) * 0.08f) * std::sin(3.14159f * t / 0.34f);
		} else {
			const float n = u - 0.5f;
			// low trails the noise as a simple low-pass; taking half of it away thins the bass and
			// leaves a hissing gush. One second into the gush the decay has brought it to about a
			// fifth.
			low += (n - low) * 0.35f;
			sample = (n - 0.5f * low) * 0.9f * std::exp(-1.6f * (t - 0.34f)) * 0.55f;
		}
		// The clamp comes before the cast because converting an out-of-range float to int16_t is
		// undefined.
		return static_cast<int16_t>(std::fmin(std::fmax(sample * 16000.0f, -16000.0f), 16000.0f));
	});
}

Ref<AudioStreamWAV> HandPump::make_pump_sound() {
	return make_clip_stream(synth_pump(), false);
}

void HandPump::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				pump_job.start(&HandPump::synth_pump);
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
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void HandPump::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_terrain(this, find_from_root<TerrainBuilder>(this, "Terrain"), 0.0f);
	// Replaces any turn the node had. The quarter turn points local +X, where the spout and trough
	// are built, along the parent's -Z.
	set_rotation(Vector3(0, static_cast<float>(Math_PI) / 2.0f, 0));

	add_toon_box(this, shader, Vector3(0.52f, 0.10f, 0.52f), Vector3(0, 0.05f, 0), Color(0.52f, 0.50f, 0.46f));
	add_toon_box(this, shader, Vector3(0.62f, 0.12f, 0.34f), Vector3(0.5f, 0.14f, 0), Color(0.50f, 0.35f, 0.22f));
	add_toon_box(this, shader, Vector3(0.62f, 0.03f, 0.03f), Vector3(0.5f, 0.2f, 0.155f), RIM_WOOD);
	add_toon_box(this, shader, Vector3(0.62f, 0.03f, 0.03f), Vector3(0.5f, 0.2f, -0.155f), RIM_WOOD);
	add_toon_mesh(this, make_cylinder_mesh(0.065f, 0.085f, 0.64f, 10, 1), shader, Color(0.24f, 0.28f, 0.26f), Vector3(0, 0.42f, 0), Vector3(), Vector3(1, 1, 1), 0.45f);
	add_toon_box(this, shader, Vector3(0.26f, 0.08f, 0.10f), Vector3(0.13f, 0.70f, 0), Color(0.22f, 0.26f, 0.24f));
	add_toon_mesh(this, make_cylinder_mesh(0.045f, 0.055f, 0.06f, 8, 1), shader, Color(0.32f, 0.36f, 0.33f), Vector3(-0.02f, 0.78f, 0), Vector3(), Vector3(1, 1, 1), 0.40f);
	add_toon_box(this, shader, Vector3(0.24f, 0.05f, 0.24f), Vector3(0, 0.10f, 0), Color(0.26f, 0.30f, 0.28f));
	add_toon_box(this, shader, Vector3(0.22f, 0.06f, 0.07f), Vector3(0.30f, 0.66f, 0), SPOUT_IRON);
	add_toon_box(this, shader, Vector3(0.05f, 0.10f, 0.06f), Vector3(0.40f, 0.62f, 0), SPOUT_IRON);

	// The handle node is the hinge: its boxes reach out along -X, so step swings the whole lever
	// by turning this node about Z. A positive angle lowers the grip; at the resting 0.55 it hangs
	// about 0.21 below the hinge.
	handle = memnew(Node3D);
	handle->set_name("Handle");
	handle->set_position(Vector3(-0.02f, 0.78f, 0));
	handle->set_rotation(Vector3(0, 0, 0.55f));
	add_child(handle);
	add_toon_box(handle, shader, Vector3(0.46f, 0.035f, 0.035f), Vector3(-0.2f, 0, 0), Color(0.30f, 0.30f, 0.28f));
	add_toon_box(handle, shader, Vector3(0.05f, 0.05f, 0.05f), Vector3(-0.44f, 0.02f, 0), Color(0.44f, 0.26f, 0.18f));

	stream_mesh = add_material_mesh(this, make_cylinder_mesh(0.012f, 0.018f, 0.3f, 6, 1), make_fade_material(Color(0.72f, 0.88f, 0.95f, 0.75f)), Vector3(0.4f, 0.48f, 0), Vector3());
	stream_mesh->hide();
	Ref<BoxMesh> surface;
	surface.instantiate();
	surface->set_size(Vector3(0.56f, 0.02f, 0.28f));
	water_mesh = add_material_mesh(this, surface, make_fade_material(Color(0.52f, 0.76f, 0.86f, 0.80f)), Vector3(0.47f, 0.15f, 0), Vector3());
	// The trough's water is seen through the fog like the ground around it.
	Ref<StandardMaterial3D>(surface->get_material())->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, false);

	const Ref<TorusMesh> ring = make_torus_mesh(0.05f, 0.07f, 12, 3);
	splash_mesh = memnew(MeshInstance3D);
	splash_mesh->set_mesh(ring);
	// Set as an override on the instance because step reads it back from there to fade the ring.
	splash_mesh->set_material_override(make_fade_material(Color(SPLASH.r, SPLASH.g, SPLASH.b, 0.50f)));
	splash_mesh->set_position(Vector3(0.47f, 0.165f, 0));
	splash_mesh->set_rotation(Vector3(static_cast<float>(Math_PI) / 2.0f, 0, 0));
	splash_mesh->hide();
	add_child(splash_mesh);

	pump_stream = take_clip_stream(pump_job, &HandPump::synth_pump, false);
	pump_player = memnew(AudioStreamPlayer3D);
	pump_player->set_stream(pump_stream);
	pump_player->set_unit_size(4.0f);
	pump_player->set_max_distance(16.0f);
	pump_player->set_position(Vector3(0, 0.6f, 0));
	add_child(pump_player);
}

void HandPump::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// Set, not added, so quick presses keep the water running for FLOW_TIME after the last one
	// without stacking up. From the starting 0.35 the level goes to 0.57, 0.79 and then stops at
	// 1.
	flow_time = FLOW_TIME;
	pumps++;
	water_level = std::fmin(1.0f, water_level + 0.22f);
	if (pump_player && pump_stream.is_valid()) {
		pump_player->play(0.0f);
	}
}

void HandPump::step(float p_delta) {
	anim_time += p_delta;
	if (flow_time > 0.0f) {
		flow_time = std::fmax(0.0f, flow_time - p_delta);
	}
	const bool flowing = flow_time > 0.0f;
	if (handle) {
		// The stroke takes its phase from the time left, so the sine reaches zero just as the flow
		// ends and the handle comes to rest at 0.55 without a jump. While flowing it swings
		// between 0.13 and 0.97.
		handle->set_rotation(Vector3(0, 0, flowing ? 0.55f + 0.42f * std::sin(26.0f * flow_time) : 0.55f + 0.015f * std::sin(0.8f * anim_time)));
	}
	if (stream_mesh) {
		stream_mesh->set_visible(flowing);
		if (flowing) {
			// Dividing by the mesh's own 0.3 length turns a wanted length of 0.27 to 0.33 into a
			// scale of 0.9 to 1.1.
			stream_mesh->set_scale(Vector3(1, (0.3f + 0.03f * std::sin(31.0f * anim_time)) / 0.3f, 1));
		}
	}
	if (water_mesh) {
		water_mesh->show();
		// The surface widens as it rises. At level 0.35 the 0.28 deep sheet is scaled to about
		// 0.18 and lies at 0.1665; at level 1 it has its full depth and lies at 0.225.
		water_mesh->set_scale(Vector3(1, 1, 0.45f + 0.55f * water_level));
		water_mesh->set_position(Vector3(0.47f, 0.135f + 0.09f * water_level, 0));
	}
	if (splash_mesh) {
		const bool splashing = flowing && water_level > 0.2f;
		splash_mesh->set_visible(splashing);
		if (splashing) {
			// p climbs from 0 to 1 every 0.625 s. Over that time the ring grows from 0.35 to 1.75
			// and its alpha falls from 0.55 to 0, so the jump back to the small ring is hidden.
			const float p = std::fmod(1.6f * anim_time, 1.0f);
			splash_mesh->set_scale(Vector3(1.4f * p + 0.35f, 1, 1.4f * p + 0.35f));
			if (StandardMaterial3D *paint = Object::cast_to<StandardMaterial3D>(splash_mesh->get_material_override().ptr())) {
				paint->set_albedo(Color(SPLASH.r, SPLASH.g, SPLASH.b, 0.55f * (1.0f - p)));
			}
		}
	}
	if (!flowing) {
		// Sinks between flows only. One press's 0.22 lasts about 18 s, and a full trough takes
		// about 73 s to reach LEVEL_FLOOR.
		water_level = std::fmax(LEVEL_FLOOR, water_level - 0.012f * p_delta);
	}
}

} // namespace godot
