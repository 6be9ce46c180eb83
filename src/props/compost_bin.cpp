/*
 * Builds a slatted bin with a heap, a fork, a lid, two flies and a steam emitter, and animates
 * them from one countdown and the weather. interact() fills steam_timer; process_frame() runs it
 * down, and while it is above 0 the heap pulses, the fork swings and steam is emitted. The same
 * frame function keeps the sky reference up to date before it decides on the snow cap and the
 * flies. READY has to build the nodes before processing starts, and in the editor neither happens.
 */
#include "props/compost_bin.h"

#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "world/sky_cycle.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const Color COMPOST_BIN_POST_WOOD(0.42f, 0.30f, 0.19f);
const Vector3 HEAP_REST(1, 1, 1);

} // namespace

void CompostBin::_bind_methods() {
	bind_interactable_operations<CompostBin>();
	ClassDB::bind_method(D_METHOD("get_turns"), &CompostBin::get_turns);
	ClassDB::bind_method(D_METHOD("is_steaming"), &CompostBin::is_steaming);
	ClassDB::bind_method(D_METHOD("is_snow_covered"), &CompostBin::is_snow_covered);
}

// While steaming, the target swings between 0.13 and 0.57 rad, one stroke in about 0.79 s.
// process_frame() eases toward it, so the fork glides out of its rest lean and back without a
// jump.
float CompostBin::fork_target(bool p_steaming, float p_time) {
	return p_steaming ? 0.35f + 0.22f * std::sin(8.0f * p_time) : FORK_REST;
}

// All bounds are exclusive, and without a sky the answer is false, so the flies stay hidden.
bool CompostBin::flies_out(const SkyCycle *p_sky) {
	return p_sky && p_sky->snow_amount < 0.1f && p_sky->rain_amount < 0.5f && p_sky->time_of_day > 0.3f && p_sky->time_of_day < 0.7f;
}

String CompostBin::get_prompt() const {
	return String::utf8("按 E 翻一翻堆肥");
}

Vector3 CompostBin::get_interact_pos() const {
	return get_global_position() + Vector3(0, 0.55f, 0);
}

int CompostBin::get_turns() const {
	return turns;
}

bool CompostBin::is_steaming() const {
	return steam_timer > 0.0f;
}

bool CompostBin::is_snow_covered() const {
	// Uses the reference that process_frame() keeps and does not search for the sky itself; with
	// none held, the lid counts as bare.
	const SkyCycle *weather = sky.get();
	return weather && weather->snow_amount > SNOW_COVER_ABOVE;
}

void CompostBin::_notification(int p_what) {
	switch (p_what) {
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

void CompostBin::build() {
	const Ref<Shader> shader = load_toon_shader();
	snap_to_ground(this, Lookup::FROM_ROOT);
	set_rotation(Vector3(0, YAW, 0));

	for (const Vector3 &corner : { Vector3(-0.38f, 0.39f, -0.38f), Vector3(0.38f, 0.39f, -0.38f), Vector3(-0.38f, 0.39f, 0.38f), Vector3(0.38f, 0.39f, 0.38f) }) {
		add_toon_box(this, shader, Vector3(0.07f, 0.78f, 0.07f), corner, COMPOST_BIN_POST_WOOD);
	}
	build_slats(shader);
	build_pile(shader);

	// The node is the fork's pivot. The handle reaches from 0.21 below it to 0.41 above, so a
	// rotation about z moves both ends in opposite directions.
	fork = memnew(Node3D);
	fork->set_name("Fork");
	fork->set_position(Vector3(0.46f, 0.42f, 0.3f));
	fork->set_rotation(Vector3(0, 0, FORK_REST));
	add_child(fork);
	add_toon_box(fork, shader, Vector3(0.025f, 0.62f, 0.025f), Vector3(0, 0.1f, 0), Color(0.60f, 0.44f, 0.27f));
	add_toon_box(fork, shader, Vector3(0.12f, 0.02f, 0.02f), Vector3(0, -0.2f, 0), Color(0.42f, 0.43f, 0.44f));

	add_toon_box(this, shader, Vector3(0.82f, 0.05f, 0.82f), Vector3(0, 0.81f, 0), Color(0.48f, 0.35f, 0.22f), Vector3(0.06f, 0, 0));

	for (int i = 0; i < 2; i++) {
		Node3D *fly = memnew(Node3D);
		fly->set_name(String("Fly") + String::num_int64(i));
		fly->set_visible(false);
		add_child(fly);
		add_toon_sphere(fly, shader, Vector3(), Color(0.16f, 0.15f, 0.13f), 0.012f)->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		flies[i] = fly;
	}

	// The cap shares the lid's tilt of 0.06 and is 1 cm wider on each side. Its underside lies
	// slightly inside the lid, so no gap shows between them.
	snow_cap = add_toon_box(this, shader, Vector3(0.84f, 0.035f, 0.84f), Vector3(0, 0.84f, 0), Color(0.94f, 0.96f, 0.98f), Vector3(0.06f, 0, 0));
	snow_cap->set_visible(false);

	build_steam();
}

void CompostBin::build_slats(const Ref<Shader> &p_shader) {
	Ref<MultiMesh> slats;
	slats.instantiate();
	slats->set_transform_format(MultiMesh::TRANSFORM_3D);
	slats->set_mesh(make_box_mesh(Vector3(1, 1, 1)));
	// Must equal the sum of the wall counts below, 5 + 5 + 5 + 3, because index runs through all
	// of them.
	slats->set_instance_count(18);
	// Back, left and right walls have five slats each; the front only its three lowest, so the heap shows.
	const struct {
		int count;
		Vector3 scale;
		float x, z;
	} walls[] = {
		{ 5, Vector3(0.74f, 0.06f, 0.02f), 0.0f, -0.38f },
		{ 5, Vector3(0.02f, 0.06f, 0.74f), -0.38f, 0.0f },
		{ 5, Vector3(0.02f, 0.06f, 0.74f), 0.38f, 0.0f },
		{ 3, Vector3(0.74f, 0.06f, 0.02f), 0.0f, 0.38f },
	};
	int index = 0;
	for (const auto &wall : walls) {
		for (int n = 0; n < wall.count; n++) {
			// Heights run from 0.12 to 0.66 in the five-slat walls. The front ends with its third
			// slat at 0.39, whose top edge is at 0.42, while the heap reaches 0.72.
			const float y = 0.12f + 0.135f * static_cast<float>(n);
			slats->set_instance_transform(index++, Transform3D(Basis::from_scale(wall.scale), Vector3(wall.x, y, wall.z)));
		}
	}
	MultiMeshInstance3D *shown = memnew(MultiMeshInstance3D);
	shown->set_name("Slats");
	shown->set_multimesh(slats);
	shown->set_material_override(make_toon_material(p_shader, Color(0.54f, 0.40f, 0.25f, 1), 0.3f));
	add_child(shown);
}

void CompostBin::build_pile(const Ref<Shader> &p_shader) {
	// The scraps are children of the heap's node, so they are squashed and stretched together with
	// it.
	pile = memnew(Node3D);
	pile->set_name("Pile");
	pile->set_position(Vector3(0, 0.52f, 0));
	add_child(pile);
	add_toon_mesh(pile, make_sphere_mesh(0.34f, 0.4f, 10, 5), p_shader, Color(0.26f, 0.20f, 0.14f, 1), Vector3(), Vector3(), Vector3(1, 1, 1), 0.25f);
	add_toon_box(pile, p_shader, Vector3(0.12f, 0.02f, 0.08f), Vector3(-0.1f, 0.13f, 0.06f), Color(0.88f, 0.55f, 0.20f), Vector3(0, 0.4f, 0.15f));
	add_toon_sphere(pile, p_shader, Vector3(0.1f, 0.15f, -0.04f), Color(0.42f, 0.55f, 0.24f), 0.045f);
	add_toon_box(pile, p_shader, Vector3(0.05f, 0.01f, 0.05f), Vector3(-0.02f, 0.19f, -0.1f), Color(0.92f, 0.90f, 0.82f), Vector3(0.2f, 0, -0.2f));
}

void CompostBin::build_steam() {
	// A soft puff the emitter's colour tints; its scale range makes puffs of 5 to 11 cm.
	Ref<StandardMaterial3D> puff_material = make_fade_material(Color(1, 1, 1, 1));
	// The particle colour reaches the mesh as a vertex colour; without this flag the tint and the
	// alpha of 0.55 set below would have no effect. The white albedo leaves that colour unchanged.
	puff_material->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
	const Ref<SphereMesh> puff = make_sphere_mesh(0.5f, 1.0f, 8, 4);
	puff->set_material(puff_material);

	steam = memnew(CPUParticles3D);
	steam->set_name("Steam");
	steam->set_position(Vector3(0, 0.88f, 0));
	steam->set_emitting(false);
	steam->set_amount(18);
	steam->set_lifetime(2.2);
	// Puffs already released stay where they are in the world if the bin moves.
	steam->set_use_local_coordinates(false);
	steam->set_mesh(puff);
	steam->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.16f);
	steam->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.32f);
	steam->set_param_min(CPUParticles3D::PARAM_ANGLE, 0.0f);
	steam->set_param_max(CPUParticles3D::PARAM_ANGLE, 360.0f);
	steam->set_param_min(CPUParticles3D::PARAM_SCALE, 0.1f);
	steam->set_param_max(CPUParticles3D::PARAM_SCALE, 0.22f);
	// The slight pull slows the puffs without turning them back: one that starts straight up at
	// 0.16 still rises at 0.16 - 0.02 * 2.2 = 0.116 when its life ends.
	steam->set_gravity(Vector3(0, -0.02f, 0));
	steam->set_direction(Vector3(0, 1, 0));
	steam->set_spread(28.0f);
	steam->set_color(Color(0.95f, 0.96f, 0.94f, 0.55f));
	add_child(steam);
}

void CompostBin::process_frame(float p_delta) {
	time += p_delta;
	const SkyCycle *weather = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);

	if (steam_timer > 0.0f) {
		// Clamped at 0, so the frame that uses up the rest also switches the emitter off. Puffs in
		// the air live out their 2.2 s.
		steam_timer = std::max(steam_timer - p_delta, 0.0f);
		if (steam) {
			steam->set_emitting(steam_timer > 0.0f);
		}
	} else if (steam) {
		steam->set_emitting(false);
	}

	// Read after the countdown, so heap and fork head back to rest in the same frame in which the
	// steam stops.
	const bool steaming = steam_timer > 0.0f;
	if (pile) {
		// The heap's radius is 0.34, so at the widest pulse of 1.05 it reaches 0.357 and stays
		// inside the slats, whose inner faces are at 0.37. A stronger pulse needs that margin
		// checked.
		const float s = 1.0f + 0.05f * std::sin(9.0f * time);
		pile->set_scale(steaming ? Vector3(s, 0.94f, s) : HEAP_REST);
	}
	fork_angle = ease_toward(fork_angle, fork_target(steaming, time), FORK_RATE, p_delta);
	if (fork) {
		fork->set_rotation(Vector3(0, 0, fork_angle));
	}

	if (snow_cap) {
		snow_cap->set_visible(is_snow_covered());
	}

	const bool out = flies_out(weather);
	for (int i = 0; i < 2; i++) {
		if (!flies[i]) {
			continue;
		}
		flies[i]->set_visible(out);
		if (out) {
			const float k = static_cast<float>(i);
			// The flies start 2 rad apart and circle at 1.3 and 1.7 rad/s, about 4.8 s and 3.7 s a
			// lap. The bob runs 2.3 times as fast as the lap, so successive laps differ in height.
			const float a = (1.3f + 0.4f * k) * time + 2.0f * k;
			flies[i]->set_position(Vector3(0.2f * std::cos(a), 0.74f + 0.1f * std::sin(2.3f * a), 0.18f * std::sin(a)));
		}
	}
}

void CompostBin::interact(const Vector3 &p_player_pos) {
	(void)p_player_pos;
	// Another press while the heap steams restarts the full time and does not add to it, yet still
	// counts as a turn.
	steam_timer = STEAM_SECONDS;
	turns++;
	if (pile) {
		// A deeper squash for the moment of the press; the next process_frame() replaces it with
		// the steady pulse.
		pile->set_scale(Vector3(1.06f, 0.9f, 1.06f));
	}
	flash_hint(this, String::utf8("翻了一遍堆肥 · 热气扑上来，土腥味很暖"), 2.8f, Lookup::FROM_ROOT);
}

} // namespace godot
