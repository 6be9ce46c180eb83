/*
 * Counts down to a jump, moves one reusable fish along a parabola, then plays a spreading ring and
 * an optional splash where it lands. READY builds the hidden meshes before the first wait is
 * scheduled. In step, the three blocks run in the order waiting, flying and ring, so a jump that
 * starts or lands is carried on by the next block in the same frame. The random generators are
 * shared by all instances, while timers and positions belong to each one.
 */
#include "entities/lake_jump_fx.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"

#include <godot_cpp/classes/capsule_mesh.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>

#include <cmath>

namespace godot {

namespace {

// Debug switches: "1" makes the first jump come early, or every jump follow the last quickly.
constexpr const char *FORCE_JUMP = "VELMO_FORCE_JUMP";
constexpr const char *JUMP_LOOP = "VELMO_JUMP_LOOP";
constexpr const char *SPLASH_FILE = "water_splash_gentle.wav";

// Only the exact text "1" counts as on; an unset variable or any other value is off.
bool switch_on(const char *p_name) {
	OS *os = OS::get_singleton();
	return os && os->get_environment(String(p_name)) == String("1");
}

} // namespace

void LakeJumpFx::_bind_methods() {}

// A function-local static is created on first use and then lives on, so several instances draw
// from one sequence. Keeping waits apart from jumps means a skipped jump uses up a wait but does
// not alter the shape of the next jump.
std::mt19937 &LakeJumpFx::interval_generator() {
	static std::mt19937 intervals(INTERVAL_SEED);
	return intervals;
}

std::mt19937 &LakeJumpFx::jump_generator() {
	static std::mt19937 jumps(JUMP_SEED);
	return jumps;
}

void LakeJumpFx::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build();
			schedule();
			// This must follow schedule, which would otherwise overwrite the short first wait.
			if (switch_on(FORCE_JUMP)) {
				jump_timer = 0.5f;
			}
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			step(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

void LakeJumpFx::build() {
	const Ref<Shader> shader = load_toon_shader();
	// A quarter turn about X lays the Y-aligned meshes along Z, nose toward -Z, because that is
	// the axis look_at points. The tail piece accordingly sits at positive Z.
	const Vector3 lying(static_cast<float>(Math_PI) / 2.0f, 0, 0);
	fish = memnew(Node3D);
	fish->set_name("JumpingFish");
	add_child(fish);
	Ref<CapsuleMesh> body;
	body.instantiate();
	body->set_radius(0.032f);
	body->set_height(0.3f);
	body->set_radial_segments(10);
	body->set_rings(4);
	add_toon_mesh(fish, body, shader, Color(0.70f, 0.79f, 0.88f), Vector3(), lying);
	// Four rings is the engine's default for a cylinder.
	add_toon_mesh(fish, make_cylinder_mesh(0.035f, 0.002f, 0.055f, 6, 4), shader, Color(0.58f, 0.67f, 0.78f), Vector3(0, 0, 0.155f), lying);
	fish->hide();

	const Ref<TorusMesh> torus = make_torus_mesh(0.2f, 0.27f, 8, 24);
	// Kept as a member because step fades its alpha; the starting 0.62 is repeated in that fade.
	ring_material = make_fade_material(Color(0.95f, 0.98f, 1.0f, 0.62f));
	torus->set_material(ring_material);
	splash_ring = memnew(MeshInstance3D);
	splash_ring->set_name("SplashRing");
	splash_ring->set_mesh(torus);
	splash_ring->hide();
	add_child(splash_ring);

	// Only a file that loads as a sound gives the jumps a voice; anything else leaves them silent.
	const Ref<AudioStream> splash = load_optional_sound(audio_asset_path(SPLASH_FILE));
	if (splash.is_valid()) {
		splash_voice = add_voice(this, "SplashVoice", splash, -6.0f, 30.0f);
	}
}

void LakeJumpFx::schedule() {
	jump_timer = switch_on(JUMP_LOOP) ? 1.5f : rand_range(interval_generator(), 8.0f, 17.0f);
}

// The factor 4 makes arc_height the true peak: at p_h = 0.5 the term is 4 * 0.5 * 0.5 = 1. Both
// ends lie 0.22 below the water, so an arc of 0.6 rises 0.38 above the surface.
Vector3 LakeJumpFx::flight_point(float p_h) const {
	return jump_start + (jump_end - jump_start) * p_h + Vector3(0, 4.0f * arc_height * p_h * (1.0f - p_h), 0);
}

void LakeJumpFx::step(float p_delta) {
	const Node3D *watcher = keep_neighbour(player, this, "Player", Lookup::SIBLING);

	if (!jumping) {
		jump_timer -= p_delta;
		if (jump_timer <= 0.0f) {
			// With no player found the jump goes ahead. Distance is measured from the lake's
			// centre, not from the point of the jump.
			const bool seen = !watcher || Vector3(center_x, water_y, center_z).distance_to(watcher->get_global_position()) < SEEN_DISTANCE;
			if (seen) {
				std::mt19937 &jumps = jump_generator();
				// The six draws share one generator, so changing their order or number changes the
				// later jumps too.
				const float a = rand_range(jumps, 0.0f, static_cast<float>(Math_TAU));
				const float r = rand_range(jumps, 2.5f, 11.5f);
				const float dz = rand_range(jumps, -0.8f, 0.8f);
				const float dx = rand_range(jumps, -0.8f, 0.8f);
				arc_height = rand_range(jumps, 0.45f, 0.68f);
				jump_duration = rand_range(jumps, 0.7f, 0.95f);
				jump_start = Vector3(center_x + r * std::cos(a), water_y - 0.22f, center_z + r * std::sin(a));
				jump_end = jump_start + Vector3(dx, 0, dz);
				jump_time = 0.0f;
				jumping = true;
				if (fish) {
					fish->show();
				}
			}
			// A wait is drawn even if nobody was near. The timer does not run during a jump, so
			// the wait effectively begins after the landing.
			schedule();
		}
	}

	if (jumping && fish) {
		jump_time += p_delta;
		const float h = std::fmin(jump_time / jump_duration, 1.0f);
		const Vector3 at = flight_point(h);
		fish->set_position(at);
		const Vector3 ahead = flight_point(std::fmin(h + 0.04f, 1.0f));
		// At the end of the arc both points coincide and look_at would have no direction, so the
		// fish keeps its last heading.
		if (ahead.distance_to(at) > 0.001f) {
			fish->look_at(ahead, Vector3(0, 1, 0));
		}
		if (h >= 1.0f) {
			jumping = false;
			fish->hide();
			ring_age = 0.0f;
			ring_active = true;
			ring_position = Vector3(jump_end.x, water_y + 0.012f, jump_end.z);
			if (splash_ring) {
				splash_ring->show();
				splash_ring->set_position(ring_position);
			}
			if (splash_voice) {
				splash_voice->set_global_position(ring_position);
				splash_voice->play();
			}
		}
	}

	if (ring_active && splash_ring) {
		ring_age += p_delta;
		const float c = std::fmin(ring_age / ring_duration, 1.0f);
		// Grows the ring from 0.55 to 2.45 times its size while it fades. Halfway the scale is 1.5
		// and the alpha 0.31.
		const float spread = 0.55f + 1.9f * c;
		splash_ring->set_scale(Vector3(spread, 1, spread));
		Color albedo = ring_material->get_albedo();
		albedo.a = 0.62f * (1.0f - c);
		ring_material->set_albedo(albedo);
		if (c >= 1.0f) {
			splash_ring->hide();
			ring_active = false;
		}
	}
}

} // namespace godot
