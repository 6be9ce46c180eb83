/*
 * Lays puddles beside the path, fades them in with the water level and plays splashes on them.
 * build_puddles also makes a fixed set of rings, which spawn_splash_ring starts and
 * update_splashes grows, fades and frees for reuse. Splashes come from a random timer and from a
 * player moving through a puddle, and only the latter makes a sound. That sound is synthesised
 * once, by build_splash_sound.
 */
#include "world/stone_path.h"

#include "kit/clips.h"
#include "kit/lookup.h"
#include "kit/random.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

const float PUDDLE_PATH_U[StonePath::PUDDLE_COUNT] = { 0.16f, 0.28f, 0.42f, 0.55f, 0.68f, 0.82f };
const Color PUDDLE_COLOR(0.4f, 0.52f, 0.6f, 0.0f);
const Color RING_COLOR(0.85f, 0.93f, 0.96f, 0.0f);

// Makes a new material on each call, so every puddle and ring can fade without changing the
// others.
Ref<StandardMaterial3D> make_flat_water_material(const Color &p_albedo) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	material->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
	material->set_flag(BaseMaterial3D::FLAG_DISABLE_FOG, true);
	material->set_albedo(p_albedo);
	return material;
}

void set_alpha(const Ref<StandardMaterial3D> &p_material, float p_alpha) {
	if (p_material.is_null()) {
		return;
	}
	Color albedo = p_material->get_albedo();
	albedo.a = p_alpha;
	p_material->set_albedo(albedo);
}

} // namespace

void StonePath::build_puddles() {
	for (int k = 0; k < PUDDLE_COUNT; k++) {
		const float u = PUDDLE_PATH_U[k];
		const Vector3 p = path_point(u);
		const Vector3 t = flat_direction(path_point(std::min(u + 0.01f, 0.999f)) - p);

		// Odd puddles go to the other side of the path: the offsets run 0.55, -0.67, 0.79, -0.55,
		// 0.67, -0.79.
		const float offset = (0.55f + 0.12f * static_cast<float>(k % 3)) * (k % 2 == 1 ? -1.0f : 1.0f);
		const float x = p.x - offset * t.z;
		const float z = p.z + offset * t.x;
		const float y = (terrain != nullptr ? terrain->height_at(x, z) : 0.0f) + 0.012f;
		const float radius = 0.45f + 0.12f * static_cast<float>(k % 3);
		// A puddle on the cabin's ground is left out.
		if (!_clear_of_cabin(x, z, radius)) {
			// puddles may therefore end up shorter than PUDDLE_COUNT or empty, and an index into
			// it need not match k or the number in the node's name.
			continue;
		}

		Ref<CylinderMesh> mesh;
		mesh.instantiate();
		mesh->set_top_radius(1.0f);
		mesh->set_bottom_radius(1.0f);
		mesh->set_height(0.008f);
		mesh->set_radial_segments(20);
		mesh->set_rings(1);
		Ref<StandardMaterial3D> material = make_flat_water_material(PUDDLE_COLOR);
		material->set_texture(BaseMaterial3D::TEXTURE_ALBEDO, make_soft_disc_texture());
		mesh->set_material(material);

		MeshInstance3D *node = memnew(MeshInstance3D);
		node->set_name(String("Puddle") + String::num_int64(k));
		node->set_mesh(mesh);
		node->set_position(Vector3(x, y, z));
		// Turns the unit disc into an oval: for k = 1 the radius is 0.57 along x and about 0.41
		// along z.
		node->set_scale(Vector3(radius, 1.0f, 0.72f * radius));
		node->set_visible(false);
		add_child(node);

		PuddleEntry entry;
		entry.node = node;
		entry.material = material;
		entry.x = x;
		entry.y = y;
		entry.z = z;
		entry.radius = radius;
		puddles.push_back(entry);
	}

	// All the rings are made up front, so a splash at run time creates no nodes.
	for (int i = 0; i < RING_COUNT; i++) {
		Ref<TorusMesh> mesh;
		mesh.instantiate();
		mesh->set_inner_radius(0.16f);
		mesh->set_outer_radius(0.2f);
		mesh->set_rings(24);
		mesh->set_ring_segments(4);
		Ref<StandardMaterial3D> material = make_flat_water_material(RING_COLOR);
		mesh->set_material(material);

		MeshInstance3D *node = memnew(MeshInstance3D);
		node->set_mesh(mesh);
		node->set_visible(false);
		add_child(node);

		RingEntry entry;
		entry.node = node;
		entry.material = material;
		splash_rings.push_back(entry);
	}
}

// Mixes a falling tone with a short burst of noise, sample by sample. The tone starts at 280 Hz
// and sinks towards 90 Hz.
PackedByteArray StonePath::make_puddle_splash_data() {
	PackedByteArray data = make_clip_data(SPLASH_FRAMES);
	const float two_pi = static_cast<float>(Math_TAU);
	for (int i = 0; i < SPLASH_FRAMES; i++) {
		const float t = static_cast<float>(i) / static_cast<float>(CLIP_MIX_RATE);
		const float e = std::exp(-9.0f * t);
		// The pitch falls with the decay; the phase is simply the current pitch times t.
		const float f = 190.0f * e + 90.0f;
		// Raises the tone from silence over the first 6 ms, so it is at half strength after 3 ms.
		// The noise has no such ramp and gives the splash its sharp start.
		const float attack = std::clamp(t / 0.006f, 0.0f, 1.0f);
		const float tone = e * attack * std::sin(two_pi * f * t) * 0.6f;
		// A hash of the index, not a running generator: the clip is the same however often it is built.
		const uint32_t hash = static_cast<uint32_t>(i) * 1103515245u + 12345u;
		// The low 15 bits become a value from -0.5 to 0.5; for i = 0 the hash is 12345, which
		// gives about -0.123.
		const float grain = static_cast<float>(hash & 0x7FFFu) / 32767.0f - 0.5f;
		// Dies away faster than the tone: after 0.1 s the noise is down to about 0.20 of its
		// start, the tone's decay to 0.41.
		const float noise = grain * std::exp(-16.0f * t) * 0.45f;
		const float x = (noise + tone) * (1.0f - 0.25f * t / 0.24f);
		write_clip_sample(data, i, sample_scaled_clamp(x, 13000.0f));
	}
	return data;
}

Ref<AudioStreamWAV> StonePath::make_puddle_splash_wav() {
	return make_clip_stream(make_puddle_splash_data(), false);
}

void StonePath::build_splash_sound() {
	splash_stream = make_puddle_splash_wav();
	splash_player = memnew(AudioStreamPlayer3D);
	splash_player->set_name("PuddleSplash");
	splash_player->set_stream(splash_stream);
	splash_player->set_volume_db(-13.0f);
	splash_player->set_max_distance(14.0f);
	add_child(splash_player);
}

void StonePath::spawn_splash_ring(const Vector3 &p_position) {
	for (RingEntry &ring : splash_rings) {
		if (ring.active) {
			continue;
		}
		ring.active = true;
		ring.age = 0.0f;
		// A draw of 50 gives a life of 1.1 seconds. The draw is taken only once an idle ring is
		// found, so a call with all rings busy leaves rng untouched.
		ring.life = static_cast<float>(rand_mod(rng, 100)) * 0.004f + 0.9f;
		if (ring.node != nullptr) {
			ring.node->set_position(p_position);
			// This scale and the alpha of 0.4 below are what update_splashes gives at age 0, so
			// the ring grows on without a jump.
			ring.node->set_scale(Vector3(0.45f, 1.0f, 0.45f));
			ring.node->set_visible(true);
		}
		if (ring.material.is_valid()) {
			ring.material->set_albedo(Color(0.85f, 0.93f, 0.96f, 0.4f));
		}
		return;
	}
}

void StonePath::update_puddles(float p_level) {
	for (PuddleEntry &puddle : puddles) {
		if (puddle.node != nullptr) {
			// Alpha is still 0.06 at level 0, so hiding the node is what makes a dry puddle
			// vanish.
			puddle.node->set_visible(p_level > 0.03f);
		}
		set_alpha(puddle.material, 0.26f * p_level + 0.06f);
	}
}

// Runs the random splashes, then ages the rings, then looks for the player's steps. The early
// returns belong to the last part, so rings keep fading whatever the player does.
void StonePath::update_splashes(float p_delta, float p_level) {
	ambient_splash_timer -= p_delta;
	if (ambient_splash_timer <= 0.0f) {
		if (p_level > 0.15f && !puddles.empty()) {
			const PuddleEntry &puddle = puddles[rand_mod(rng, static_cast<uint32_t>(puddles.size()))];
			spawn_splash_ring(Vector3(puddle.x, puddle.y + 0.012f, puddle.z));
		}
		// Restarts in dry weather too. It is set afresh rather than added to, so one long frame
		// brings at most one random splash.
		ambient_splash_timer = static_cast<float>(rand_mod(rng, 100)) * 0.006f + 0.45f;
	}

	for (RingEntry &ring : splash_rings) {
		if (!ring.active || ring.node == nullptr) {
			continue;
		}
		ring.age += p_delta;
		const float k = ring.age / ring.life;
		if (k >= 1.0f) {
			ring.active = false;
			ring.node->set_visible(false);
			continue;
		}
		// Halfway through its life a ring has scale 1.55 and alpha 0.2; it ends near 2.65, fully
		// clear.
		const float spread = 2.2f * k + 0.45f;
		ring.node->set_scale(Vector3(spread, 1.0f, spread));
		set_alpha(ring.material, (1.0f - k) * 0.4f);
	}

	step_splash_cooldown -= p_delta;
	Node *parent = get_parent();
	if (!(p_level > 0.3f) || step_splash_cooldown > 0.0f || parent == nullptr) {
		return;
	}
	// The player, seen as the character body it walks with.
	const CharacterBody3D *player = find_sibling<CharacterBody3D>(this, "Player");
	if (player == nullptr) {
		return;
	}
	const Vector3 pos = player->get_global_position();
	const Vector3 velocity = player->get_velocity();
	// Only horizontal speed counts, so standing still or dropping straight down makes no splash.
	if (!(std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z) > 0.6f)) {
		return;
	}
	for (const PuddleEntry &puddle : puddles) {
		const float dx = puddle.x - pos.x;
		const float dz = puddle.z - pos.z;
		// The height check keeps a player well above or below the puddle from splashing it.
		if (!(std::sqrt(dx * dx + dz * dz) < 0.9f * puddle.radius) || !(std::fabs(puddle.y - pos.y) < 0.6f)) {
			continue;
		}
		// The ring opens under the player but at the puddle's surface. If all rings are busy, the
		// sound still plays.
		spawn_splash_ring(Vector3(pos.x, puddle.y + 0.012f, pos.z));
		if (splash_player != nullptr) {
			splash_player->set_global_position(Vector3(pos.x, puddle.y + 0.1f, pos.z));
			splash_player->set_pitch_scale(static_cast<float>(rand_mod(rng, 100)) * 0.002f + 0.9f);
			splash_player->set_volume_db(-13.0f);
			splash_player->play(0.0f);
		}
		// Holds off the next step splash for 0.34 seconds; returning here means overlapping
		// puddles give one splash, not two.
		step_splash_cooldown = 0.34f;
		return;
	}
}

} // namespace godot
