/*
 * Keeps a flock of ducks swimming on a lake and lets the player feed it. READY builds the ducks,
 * the crumb mesh and the voices; each process notification then runs advance(), which counts down
 * the timers, ages the crumbs, may sound a quack and last poses the ducks. A duck with no leader
 * goes through _swim_alone(), which blends its circle with the crumbs or the night row, and a
 * duckling goes through _follow(). interact() moves no duck itself: it sets feed_point and the
 * timers that advance() reads. Adults must come first in the list.
 */
#include "interactables/duck_flock.h"

#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <algorithm>
#include <cmath>
#include <random>

namespace godot {

namespace {

constexpr float DUCK_FLOCK_TAU_F = static_cast<float>(Math_TAU);

// Shared by every flock of the program, each seeded on first use.
std::mt19937 &crumb_generator() {
	// The fixed seed gives the same sequence in each run, while the static state makes one
	// scattering differ from the next. With separate generators, extra draws for crumbs do not
	// shift the quacks or peeps.
	static std::mt19937 generator(515151);
	return generator;
}

std::mt19937 &quack_generator() {
	static std::mt19937 generator(424242);
	return generator;
}

std::mt19937 &peep_generator() {
	static std::mt19937 generator(737373);
	return generator;
}

// The horizontal unit vector from p_from toward p_to, or zero when they are within 1 cm.
Vector3 horizontal_toward(const Vector3 &p_from, const Vector3 &p_to) {
	Vector3 offset(p_to.x - p_from.x, 0.0f, p_to.z - p_from.z);
	// Compares squares: 0.0001 is 0.01 squared. Callers test for the zero result before they use
	// it as a direction.
	if (offset.length_squared() < 0.0001f) {
		return Vector3();
	}
	return offset.normalized();
}

} // namespace

void DuckFlock::_bind_methods() {
	bind_interactable_operations<DuckFlock>();
	ADD_SIGNAL(MethodInfo("animal_fed"));
}

void DuckFlock::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			build_flock();
			add_to_group("interactables");
			add_to_group("farm_animals");
			// Either sibling may be missing. Without the sky the flock swims at full daytime speed
			// and never gathers; without the player the quacks are not held back by distance.
			sky.set(find_sibling<Node>(this, "SkyCycle"));
			player.set(find_sibling<Node3D>(this, "Player"));
			crumb_mesh.instantiate();
			crumb_mesh->set_radius(0.022f);
			// Twice the radius, which keeps the sphere round. The crumbs share this one mesh and
			// its material, so a feeding adds only light nodes.
			crumb_mesh->set_height(0.044f);
			crumb_mesh->set_radial_segments(6);
			crumb_mesh->set_rings(3);
			crumb_material.instantiate();
			crumb_material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
			crumb_material->set_albedo(Color(0.94f, 0.83f, 0.56f, 1.0f));
			crumb_material->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
			crumb_mesh->set_material(crumb_material);
			peep_stream = make_peep_stream();
			if (peep_stream.is_valid()) {
				peep_player = memnew(AudioStreamPlayer3D);
				peep_player->set_name("DuckPeep");
				peep_player->set_stream(peep_stream);
				peep_player->set_volume_db(-15.0f);
				peep_player->set_max_distance(22.0f);
				add_child(peep_player);
			}
			voice_stream = make_quack_stream();
			if (voice_stream.is_valid()) {
				voice_player = memnew(AudioStreamPlayer3D);
				voice_player->set_name("DuckVoice");
				voice_player->set_stream(voice_stream);
				voice_player->set_volume_db(-10.0f);
				voice_player->set_max_distance(30.0f);
				add_child(voice_player);
			}
			// Turns on the process notifications that drive advance(). The editor returns earlier,
			// so no flock is built or moved from here there.
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			advance(static_cast<float>(get_process_delta_time()));
		} break;
		default:
			break;
	}
}

String DuckFlock::get_prompt() const {
	// The order matters, since both timers start together: the first message holds for 7 s, the
	// second for the remaining 5 s of the 12 s cooldown.
	if (feed_timer > 0.0f) {
		return String::utf8("🦆 鸭群游过来了");
	}
	if (feed_cooldown > 0.0f) {
		return String::utf8("鸭子吃饱了，待会儿再来");
	}
	return String::utf8("按 E 撒面包屑");
}

Vector3 DuckFlock::get_interact_pos() const {
	if (ducks.empty()) {
		return Vector3(center_x, water_y, center_z);
	}
	const Node3D *seen = player.get();
	const Vector3 from = seen ? seen->get_global_position() : get_global_position();
	const Node3D *nearest = nullptr;
	float best = 0.0f;
	for (const DuckState &duck : ducks) {
		if (!duck.node) {
			continue;
		}
		const float distance = duck.node->get_global_position().distance_squared_to(from);
		// The first duck found is taken whatever its distance, so best needs no large starting
		// value.
		if (!nearest || distance < best) {
			nearest = duck.node;
			best = distance;
		}
	}
	const Vector3 at = nearest ? nearest->get_global_position() : get_global_position();
	// The height comes from the water level and not from the duck, so the point does not bob.
	return Vector3(at.x, water_y + 0.15f, at.z);
}

float DuckFlock::get_interact_distance() const {
	return 8.0f;
}

bool DuckFlock::requires_line_of_sight() const {
	return false;
}

void DuckFlock::interact(const Vector3 &p_player_pos) {
	// The cooldown (12 s) outlasts the feeding (7 s), so a new feeding cannot start during one and
	// feed_elapsed can be reset here.
	if (feed_cooldown > 0.0f) {
		return;
	}
	feed_elapsed = 0.0f;
	feed_cooldown = FEED_COOLDOWN;
	feed_timer = FEED_SECONDS;
	// The crumbs fall on the flock's side nearest the player, at most 12 m out from the centre.
	const float dx = p_player_pos.x - center_x;
	const float dz = p_player_pos.z - center_z;
	const float length = std::sqrt(dx * dx + dz * dz);
	float x = center_x;
	float z = center_z;
	// Avoids dividing by zero when the player stands on the centre. A player 20 m away along +x
	// gets a reach of 12, so x becomes -6 + 12 = 6.
	if (length >= 0.01f) {
		const float reach = std::min(length, 12.0f);
		x += dx / length * reach;
		z += dz / length * reach;
	}
	feed_point = Vector3(x, water_y + 0.02f, z);
	spawn_crumbs();
	if (voice_player) {
		voice_player->set_global_position(feed_point + Vector3(0.0f, 0.2f, 0.0f));
		voice_player->play();
		play_peep();
	}
	emit_signal("animal_fed");
}

void DuckFlock::build_flock() {
	// Forgets the entries but leaves their nodes in the tree, so this is meant for a single call
	// per flock.
	ducks.clear();
	// At least one adult is built, because both ducklings take index 0 as their leader.
	const int adults = std::max(1, adult_count);
	for (int i = 0; i < adults; i++) {
		build_duck(i, 20261031u + 7919u * static_cast<uint32_t>(i), false, -1, 0.0f);
	}
	build_duck(adults, 20262022u, true, 0, -0.62f);
	build_duck(adults + 1, 20263024u, true, 0, 0.62f);
}

void DuckFlock::build_duck(int p_index, uint32_t p_seed, bool p_is_duckling, int p_leader, float p_side) {
	// Each draw below advances this generator, so adding or reordering one changes the later
	// values of the same duck, down to its palette.
	std::mt19937 rng(p_seed);
	DuckState duck;
	duck.leader = p_leader;
	duck.side = p_side;
	// A duckling needs only its bob and phase, as _follow() takes its place and heading from the
	// leader.
	if (p_is_duckling) {
		duck.bob_rate = rand_range(rng, 1.6f, 2.3f);
		duck.phase = rand_range(rng, 0.0f, DUCK_FLOCK_TAU_F);
	} else {
		duck.angle = rand_range(rng, 0.0f, DUCK_FLOCK_TAU_F);
		duck.radius = rand_range(rng, 6.2f, 9.4f);
		duck.angular_speed = rand_range(rng, 0.022f, 0.052f);
		if (rand_unit(rng) < 0.5f) {
			duck.angular_speed = -duck.angular_speed;
		}
		duck.bob_rate = rand_range(rng, 0.9f, 1.7f);
		duck.phase = rand_range(rng, 0.0f, DUCK_FLOCK_TAU_F);
		duck.heading_offset = rand_range(rng, -0.175f, 0.175f);
	}
	duck.node = memnew(Node3D);
	duck.node->set_name(String(p_is_duckling ? "Duckling" : "Duck") + String::num_int64(p_index));
	add_child(duck.node);
	const Ref<Shader> toon = load_toon_shader();
	const Palette *palette = &DUCKLING_PALETTE;
	if (p_is_duckling) {
		duck.node->set_scale(Vector3(0.62f, 0.62f, 0.62f));
	} else {
		palette = rand_unit(rng) < 0.55f ? &DRAKE_PALETTE : &HEN_PALETTE;
	}
	duck.ring = build_duck_model(duck.node, *palette, toon);
	ducks.push_back(duck);
}

void DuckFlock::advance(float p_delta) {
	time += p_delta;
	if (feed_cooldown > 0.0f) {
		feed_cooldown = std::max(0.0f, feed_cooldown - p_delta);
	}
	if (feed_timer > 0.0f) {
		feed_timer = std::max(0.0f, feed_timer - p_delta);
		feed_elapsed += p_delta;
	}
	update_crumbs(p_delta);

	quack_timer -= p_delta;
	if (quack_timer <= 0.0f && voice_player && !ducks.empty()) {
		const Node3D *listener = player.get();
		const Node3D *first = ducks[0].node;
		// Beyond the voice's 30 m range the quack is skipped and the distance is tried again in 4
		// s. A null listener counts as near.
		if (listener && first && listener->get_global_position().distance_to(first->get_global_position()) >= 30.0f) {
			quack_timer = 4.0f;
		} else {
			std::mt19937 &generator = quack_generator();
			// Ducklings are in the draw too, so a quack may come from one of them.
			const int k = rand_pick(generator, static_cast<int>(ducks.size()));
			if (const Node3D *caller = ducks[k].node) {
				voice_player->set_global_position(caller->get_global_position() + Vector3(0.0f, 0.15f, 0.0f));
				voice_player->play();
				play_peep();
			}
			quack_timer = rand_range(generator, 9.0f, 22.0f);
		}
	}

	float speed_factor = 1.0f;
	float night = 0.0f;
	if (const SkyCycle *weather = Object::cast_to<SkyCycle>(sky.get())) {
		if (weather->time_of_day < 0.22f || weather->time_of_day > 0.78f) {
			speed_factor = 0.35f;
		}
		night = weather->get_night_factor() > 0.65f ? 1.0f : 0.0f;
	}
	const float huddle_target = feed_timer > 0.0f ? 0.0f : night;
	const float huddle_step = 0.3f * p_delta;
	// Moves at 0.3 per second and stops on the target without passing it, so gathering takes about
	// 3.3 s. A feeding sets the target to 0 and calls the flock out of its row.
	huddle = huddle < huddle_target ? std::min(huddle_target, huddle + huddle_step) : std::max(huddle_target, huddle - huddle_step);

	// Rises over the first 1.2 s of a feeding and falls over its last 1.5 s.
	float weight = 0.0f;
	// At 0.6 s into a feeding s is 1 * 0.5 and the weight is 0.5; 0.75 s before the end it is 0.5
	// again.
	if (feed_timer > 0.0f) {
		const float s = std::min(1.0f, feed_timer / 1.5f) * std::min(1.0f, feed_elapsed / 1.2f);
		weight = s * s * (3.0f - 2.0f * s);
	}

	// In list order, so the ducklings follow their leader's pose of this frame.
	const int count = static_cast<int>(ducks.size());
	for (int i = 0; i < count; i++) {
		DuckState &duck = ducks[i];
		if (!duck.node) {
			continue;
		}
		const int leader = duck.leader;
		if (leader >= 0 && leader < count && ducks[leader].node) {
			_follow(duck, ducks[leader], p_delta);
		} else {
			_swim_alone(duck, i, count, speed_factor, weight, p_delta);
		}
	}
}

void DuckFlock::_swim_alone(DuckState &r_duck, int p_index, int p_count, float p_speed_factor, float p_weight, float p_delta) {
	// The circle angle keeps running during a feeding, so the duck has a place to return to. A
	// full huddle leaves 8 % of the speed.
	r_duck.angle += p_speed_factor * r_duck.angular_speed * p_delta * (1.0f - 0.92f * huddle);
	const float bob = std::sin(time * r_duck.bob_rate + r_duck.phase);
	const Vector3 circle(center_x + std::cos(r_duck.angle) * r_duck.radius, water_y + 0.02f + 0.012f * bob, center_z + std::sin(r_duck.angle) * r_duck.radius);
	Vector3 position = circle;
	const float index = static_cast<float>(p_index);
	if (p_weight > 0.001f) {
		// Each duck has its own place on a spiral of rings around the crumbs.
		const float theta = index * DUCK_FLOCK_TAU_F / static_cast<float>(p_count);
		// The count includes the ducklings. With six in the list, ducks 0 to 3 stand at 0, 60, 120
		// and 180 degrees, 0.5, 0.72, 0.94 and 1.16 m from the crumbs.
		const float rho = 0.5f + 0.22f * index;
		position.x = circle.x + (feed_point.x + rho * std::cos(theta) - circle.x) * p_weight;
		position.z = circle.z + (feed_point.z + rho * std::sin(theta) - circle.z) * p_weight;
	} else if (huddle > 0.001f) {
		// The night row: an arc along the far shore, bobbing at a third of the daytime height.
		const float beta = (index - static_cast<float>(p_count - 1) * 0.5f) * 0.17f + 2.05f;
		// Three staggered depths, 13.2, 13.55 and 13.9 m from the centre, repeat along the row. Of
		// six, duck 0 gets the angle 2.05 - 2.5 * 0.17 = 1.625.
		const float band = static_cast<float>(p_index % 3) * 0.35f + 13.2f;
		const Vector3 rest(center_x + std::cos(beta) * band, water_y + 0.02f + 0.35f * 0.012f * bob, center_z + std::sin(beta) * band);
		// Even at full huddle 8 % of the circle stays in the blend, so the row still drifts a
		// little.
		position = circle + (rest - circle) * (0.92f * huddle);
	}
	r_duck.node->set_global_position(position);

	Vector3 facing;
	if (p_weight > 0.03f) {
		facing = horizontal_toward(position, feed_point);
		// look_at() needs a direction, so a duck right on the crumbs faces +z.
		if (facing == Vector3()) {
			facing = Vector3(0.0f, 0.0f, 1.0f);
		}
	} else {
		const float sense = r_duck.angular_speed >= 0.0f ? 1.0f : -1.0f;
		// The tangent of the circle, reversed for a negative speed. At angle 0 with a positive
		// speed the heading is 0, which faces +z, the way the duck is moving.
		const float heading = std::atan2(-std::sin(r_duck.angle) * sense, std::cos(r_duck.angle) * sense) + r_duck.heading_offset;
		facing = Vector3(std::sin(heading), 0.0f, std::cos(heading));
		const Vector3 to_centre = horizontal_toward(position, Vector3(center_x, position.y, center_z));
		if (huddle > 0.02f && to_centre != Vector3()) {
			// In the row the ducks turn from their swimming direction toward the centre as the
			// huddle grows.
			facing = (facing + (to_centre - facing) * std::min(1.0f, huddle)).normalized();
		}
	}
	if (facing.length_squared() > 0.0f) {
		r_duck.node->look_at(position + facing, Vector3(0.0f, 1.0f, 0.0f));
	}
	// Rolls the duck about its own length. look_at() has just rebuilt the orientation, so the roll
	// does not add up over frames.
	r_duck.node->rotate_object_local(Vector3(0.0f, 0.0f, 1.0f), 0.045f * std::sin(1.6f * time + r_duck.phase));
	if (r_duck.ring) {
		const float pulse = 1.0f + 0.08f * std::sin(2.1f * time + r_duck.phase);
		r_duck.ring->set_scale(Vector3(pulse, 1.0f, pulse));
	}
}

void DuckFlock::_follow(DuckState &r_duck, const DuckState &p_leader, float p_delta) {
	const Transform3D lead = p_leader.node->get_global_transform();
	const Vector3 x_axis = lead.basis.get_column(0);
	const Vector3 z_axis = lead.basis.get_column(2);
	// The model faces -z, so +z is behind the leader: 0.55 m back and 0.55 * 0.62, about 0.34 m,
	// to one side.
	const Vector3 target = lead.origin + 0.55f * z_axis + 0.55f * r_duck.side * x_axis + Vector3(0.0f, 0.01f * std::sin(time * r_duck.bob_rate + r_duck.phase), 0.0f);
	const Vector3 current = r_duck.node->get_global_position();
	// Closes about 8 % of the gap per frame at 60 frames a second. The cap stops a frame longer
	// than 0.2 s from overshooting the target.
	const Vector3 position = current + (target - current) * std::min(1.0f, 5.0f * p_delta);
	r_duck.node->set_global_position(position);
	if (z_axis.length_squared() > 0.0001f) {
		r_duck.node->look_at(position + (-z_axis).normalized(), Vector3(0.0f, 1.0f, 0.0f));
	}
	if (r_duck.ring) {
		const float pulse = 1.0f + 0.1f * std::sin(3.0f * time + r_duck.phase);
		r_duck.ring->set_scale(Vector3(pulse, 1.0f, pulse));
	}
}

void DuckFlock::spawn_crumbs() {
	if (crumb_mesh.is_null()) {
		return;
	}
	std::mt19937 &generator = crumb_generator();
	for (int i = 0; i < CRUMB_COUNT; i++) {
		const float angle = rand_range(generator, 0.0f, DUCK_FLOCK_TAU_F);
		const float distance = rand_range(generator, 0.12f, 0.67f);
		// Shorter than the 7 s feeding, so the crumbs are gone before the ducks have finished
		// swimming back.
		const float life = rand_range(generator, 4.6f, 5.4f);
		MeshInstance3D *crumb = memnew(MeshInstance3D);
		crumb->set_name(String("Crumb") + String::num_int64(i));
		crumb->set_mesh(crumb_mesh);
		crumb->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
		add_child(crumb);
		// A world position, set after add_child() because it depends on the parent's transform.
		crumb->set_global_position(Vector3(feed_point.x + std::cos(angle) * distance, feed_point.y + 0.012f, feed_point.z + std::sin(angle) * distance));
		crumbs.push_back({ crumb, life });
	}
}

void DuckFlock::update_crumbs(float p_delta) {
	// Compacts the list in place: kept never passes i, so survivors move down in order and no
	// unread entry is overwritten.
	size_t kept = 0;
	for (size_t i = 0; i < crumbs.size(); i++) {
		CrumbEntry entry = crumbs[i];
		entry.life -= p_delta;
		if (entry.life <= 0.0f) {
			if (entry.node) {
				entry.node->queue_free();
			}
			continue;
		}
		if (entry.node) {
			// Each crumb shrinks away over its last 1.2 s.
			const float size = std::min(1.0f, entry.life / 1.2f);
			entry.node->set_scale(Vector3(size, size, size));
		}
		crumbs[kept++] = entry;
	}
	crumbs.resize(kept);
}

void DuckFlock::play_peep() {
	if (!peep_player || peep_stream.is_null()) {
		return;
	}
	// The ducklings begin right after the adults, so adult_count must keep its value from
	// build_flock(). Only the first duckling found peeps, since there is a single player.
	for (size_t i = static_cast<size_t>(std::max(1, adult_count)); i < ducks.size(); i++) {
		if (const Node3D *duckling = ducks[i].node) {
			peep_player->set_global_position(duckling->get_global_position() + Vector3(0.0f, 0.12f, 0.0f));
			peep_player->set_pitch_scale(rand_range(peep_generator(), 0.92f, 1.12f));
			peep_player->play();
			return;
		}
	}
}

} // namespace godot
