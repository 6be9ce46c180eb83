/*
 * Dresses a patch of lake with pads, flowers, koi, ripple rings and drifting leaves, and animates
 * the moving ones each frame from advance. The pads are placed first, because flowers, koi, leaves
 * and rain ripples all pick their places from the pads list. Positions are worked out in world
 * coordinates and turned into the node's own space through a frame captured at ready, before
 * anything is built. Building and animation draw from the same generator, so a changed number of
 * draws in one step alters all later ones. Timers in advance start the leaps, ripples and ambient
 * plops.
 */
#include "world/lily_pond.h"

#include "kit/clips.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/mesh.h"
#include "kit/random.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_placement.h"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/multi_mesh.hpp>
#include <godot_cpp/classes/multi_mesh_instance3d.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/torus_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/core/object.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

namespace {

constexpr float LILY_POND_TAU_F = static_cast<float>(Math_TAU);
constexpr float LILY_POND_PI_F = static_cast<float>(Math_PI);

constexpr int CLUSTER_COUNT = 6;
constexpr float CLUSTER_OFFSETS[CLUSTER_COUNT][2] = {
	{ -2.3f, -1.5f },
	{ -0.4f, 1.3f },
	{ 1.5f, -1.2f },
	{ 2.4f, 1.5f },
	{ -1.8f, 1.9f },
	{ 0.4f, -0.3f },
};
constexpr int PADS_PER_CLUSTER = 8;
constexpr int MAX_PADS_BEFORE_CLUSTER = 45;
constexpr int MAX_PAD_ATTEMPTS = 2200;
// Pads keep to the western shallows of the lake.
constexpr float PAD_MAX_X = -8.3f;
constexpr float PAD_MIN_DEPTH = 0.5f;
constexpr float PAD_MAX_DEPTH = 3.4f;
constexpr float PAD_SPACING = 0.55f;

constexpr float FLOWER_RADIUS = 3.2f;
constexpr int MAX_FLOWERS = 8;

// Indices into pads, in rising order, which build_koi relies on when it stops at the first index
// that does not exist.
constexpr int KOI_PADS[LilyPond::KOI_COUNT] = { 3, 14, 25, 36 };
const Color KOI_COLORS[LilyPond::KOI_COUNT] = {
	Color(0.96f, 0.52f, 0.22f),
	Color(0.95f, 0.92f, 0.84f),
	Color(0.9f, 0.4f, 0.18f),
	Color(0.98f, 0.78f, 0.34f),
};
const Color LEAF_COLORS[3] = {
	Color(0.72f, 0.44f, 0.18f),
	Color(0.82f, 0.6f, 0.22f),
	Color(0.55f, 0.38f, 0.16f),
};

constexpr float RING_RED = 0.82f;
constexpr float RING_GREEN = 0.93f;
constexpr float RING_BLUE = 0.96f;
constexpr float RING_START_ALPHA = 0.45f;
constexpr float RAIN_RIPPLES_FROM = 0.25f;

// Callers scale the whole number drawn into a range: 0.01 times a draw from 0 to 627 gives an
// angle from 0 to 6.27, just under a full turn.
float lily_pond_draw_mod(std::mt19937 &p_rng, uint32_t p_n) {
	return static_cast<float>(rand_mod(p_rng, p_n));
}

} // namespace

// The koi and the leaves turn about Y alone every frame. Of the product from_euler makes, the turns by
// zero about X and Z only add zeros to each entry, which changes no entry but a -0, which becomes +0:
// hence the + 0.0f. An angle that is not finite makes NaNs the product spreads, so it takes the product.
Basis LilyPond::yaw_basis(float p_yaw) {
	if (!std::isfinite(p_yaw)) {
		return Basis::from_euler(Vector3(0.0f, p_yaw, 0.0f));
	}
	const float c = Math::cos(p_yaw);
	const float s = Math::sin(p_yaw);
	// The arguments are the matrix rows, so local +Z ends up along (sin yaw, 0, cos yaw). A yaw of
	// a quarter turn points it along +X.
	return Basis(c, 0.0f, s + 0.0f, 0.0f, 1.0f, 0.0f, -s + 0.0f, 0.0f, c);
}

// Fits direct children only, as the result is a transform relative to this node. The captured
// frame is not refreshed, so if the node moves later the whole pond moves with it.
void LilyPond::_place(Node3D *p_node, const Transform3D &p_world) const {
	p_node->set_transform(layout_to_local * p_world);
}

void LilyPond::_place_at(Node3D *p_node, const Vector3 &p_world) const {
	p_node->set_position(layout_to_local.xform(p_world));
}

// The inverse of _place_at: it uses the captured frame, not the node's current global transform,
// so the result matches the stored world coordinates.
Vector3 LilyPond::_world_position(const Node3D *p_node) const {
	return layout_frame.xform(p_node->get_position());
}

void LilyPond::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_pad_count"), &LilyPond::get_pad_count);
	ClassDB::bind_method(D_METHOD("get_koi_count"), &LilyPond::get_koi_count);
	ClassDB::bind_method(D_METHOD("get_active_jumps"), &LilyPond::get_active_jumps);
}

void LilyPond::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
			terrain = find_terrain(this, Lookup::SIBLING);
			// Without a terrain, water_level keeps the value it already had, and build_pads skips
			// its depth test.
			if (terrain) {
				water_level = terrain->water_level;
			}
			sky.set(find_sibling<SkyCycle>(this, "SkyCycle"));
			// Both frames must be set before the build calls, which place their nodes through
			// them.
			layout_frame = get_global_transform();
			layout_to_local = layout_frame.affine_inverse();
			const Ref<Shader> toon = load_toon_shader();
			build_pads(toon);
			build_flowers(toon);
			build_koi(toon);
			build_ripple_rings();
			build_leaves(toon);
			build_plop_sound();
			set_process(true);
		} break;
		case NOTIFICATION_PROCESS: {
			advance(static_cast<float>(get_process_delta_time()));
		} break;
		case NOTIFICATION_EXIT_TREE: {
			if (plop_player) {
				plop_player->stop();
				// The player lets go of the clip as well as this node, so neither reference keeps
				// the audio data alive after the pond leaves the tree.
				plop_player->set_stream(Ref<AudioStream>());
			}
			plop_clip.unref();
		} break;
		default:
			break;
	}
}

int LilyPond::get_active_jumps() const {
	return static_cast<int>(std::count_if(koi.begin(), koi.end(), [](const Koi &p_koi) { return p_koi.jumping; }));
}

void LilyPond::build_pads(const Ref<Shader> &p_toon) {
	Ref<CylinderMesh> mesh;
	mesh.instantiate();
	mesh->set_top_radius(1.0f);
	mesh->set_bottom_radius(0.92f);
	mesh->set_height(0.03f);
	mesh->set_radial_segments(11);
	mesh->set_rings(1);
	mesh->set_material(make_toon_material(p_toon, Color(0.1f, 0.27f, 0.12f), 0.0f));

	const float gx = layout_frame.origin.x;
	const float gz = layout_frame.origin.z;
	std::vector<Transform3D> transforms;
	// Counted over all clusters together, so a cluster with hardly any suitable water can use up
	// the tries of those after it.
	int attempts = 0;
	for (int c = 0; c < CLUSTER_COUNT; c++) {
		if (static_cast<int>(pads.size()) > MAX_PADS_BEFORE_CLUSTER || attempts >= MAX_PAD_ATTEMPTS) {
			break;
		}
		const float cx = gx + CLUSTER_OFFSETS[c][0];
		const float cz = gz + CLUSTER_OFFSETS[c][1];
		int placed = 0;
		while (placed < PADS_PER_CLUSTER && attempts < MAX_PAD_ATTEMPTS) {
			attempts++;
			const float a = 0.01f * lily_pond_draw_mod(rng, 628);
			// The distance, up to about 1.5, is drawn evenly without a square root, so pads gather
			// towards the middle of their cluster.
			const float d = 0.0015f * lily_pond_draw_mod(rng, 1000);
			const float x = cx + std::cos(a) * d;
			if (x > PAD_MAX_X) {
				continue;
			}
			const float z = cz + std::sin(a) * d;
			if (terrain) {
				const float depth = terrain->water_level - terrain->height_at(x, z);
				if (depth < PAD_MIN_DEPTH || depth > PAD_MAX_DEPTH) {
					continue;
				}
			}
			// Compares centres with the pads of every cluster so far. Radii run from 0.26 to about
			// 0.62, so the leaves of large neighbours may still overlap: two of radius 0.4 can
			// stand 0.55 apart.
			const bool crowded = std::any_of(pads.begin(), pads.end(), [x, z](const Vector3 &p_pad) {
				const float dx = p_pad.x - x;
				const float dz = p_pad.z - z;
				return std::sqrt(dx * dx + dz * dz) < PAD_SPACING;
			});
			if (crowded) {
				continue;
			}
			const float s = 0.26f + 0.0036f * lily_pond_draw_mod(rng, 100);
			const float tilt = 0.0006f * lily_pond_draw_mod(rng, 100) - 0.03f;
			const float yaw = 0.01f * lily_pond_draw_mod(rng, 628);
			// Scaled in its own axes, so a tilted pad stays a flat disc.
			const Basis basis = Basis::from_euler(Vector3(0.0f, yaw, tilt)).scaled_local(Vector3(s, 1.0f, s));
			// Multimesh instances are relative to their node, which stays at the pond's origin, so
			// the transform is stored in local space. The entry in pads stays in world space and a
			// little higher, as the base for the flowers.
			transforms.push_back(layout_to_local * Transform3D(basis, Vector3(x, water_level + 0.012f, z)));
			pads.push_back(Vector3(x, water_level + 0.03f, z));
			placed++;
		}
	}

	// Sized once from the finished list: resizing a multimesh clears it.
	Ref<MultiMesh> multimesh;
	multimesh.instantiate();
	multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	multimesh->set_mesh(mesh);
	multimesh->set_instance_count(static_cast<int32_t>(transforms.size()));
	for (size_t i = 0; i < transforms.size(); i++) {
		multimesh->set_instance_transform(static_cast<int32_t>(i), transforms[i]);
	}
	MultiMeshInstance3D *layer = memnew(MultiMeshInstance3D);
	layer->set_name("Pads");
	layer->set_multimesh(multimesh);
	add_child(layer);
}

void LilyPond::build_flowers(const Ref<Shader> &p_toon) {
	const float gx = layout_frame.origin.x;
	const float gz = layout_frame.origin.z;
	int flowers = 0;
	// Goes through the pads in placement order, so the first ones near enough to the pond's origin
	// get the flowers.
	for (const Vector3 &pad : pads) {
		if (flowers >= MAX_FLOWERS) {
			break;
		}
		const float dx = pad.x - gx;
		const float dz = pad.z - gz;
		if (std::sqrt(dx * dx + dz * dz) > FLOWER_RADIUS) {
			continue;
		}
		for (int k = 0; k < 8; k++) {
			const float a = LILY_POND_TAU_F * static_cast<float>(k) / 8.0f;
			const Color color = k % 2 == 0 ? Color(1.0f, 0.72f, 0.78f) : Color(0.94f, 0.42f, 0.54f);
			MeshInstance3D *petal = add_toon_box(this, p_toon, Vector3(0.052f, 0.17f, 0.022f), Vector3(), color);
			const Vector3 origin(pad.x + 0.055f * std::sin(a), pad.y + 0.115f, pad.z + 0.055f * std::cos(a));
			// The same angle sets the petal's place on the ring and its turn, so the 0.38 tilt
			// leans each petal outwards. For k = 2 the petal stands on the +X side and leans
			// towards +X.
			_place(petal, Transform3D(Basis::from_euler(Vector3(0.38f, a, 0.0f)), origin));
		}
		MeshInstance3D *centre = add_toon_sphere(this, p_toon, Vector3(), Color(0.98f, 0.78f, 0.22f), 0.048f);
		_place(centre, Transform3D(Basis(), Vector3(pad.x, pad.y + 0.1f, pad.z)));
		flowers++;
	}
}

void LilyPond::build_koi(const Ref<Shader> &p_toon) {
	Ref<SphereMesh> body_mesh;
	body_mesh.instantiate();
	body_mesh->set_radius(0.12f);
	body_mesh->set_height(0.24f);
	body_mesh->set_radial_segments(10);
	body_mesh->set_rings(6);
	Ref<BoxMesh> tail_mesh;
	tail_mesh.instantiate();
	tail_mesh->set_size(Vector3(0.16f, 0.012f, 0.11f));

	for (int i = 0; i < KOI_COUNT; i++) {
		// With 20 pads the indices 3 and 14 exist and 25 does not, so two koi are made.
		if (KOI_PADS[i] >= get_pad_count()) {
			break;
		}
		const Vector3 &pad = pads[size_t(KOI_PADS[i])];
		Koi fish;
		fish.anchor_x = pad.x;
		fish.anchor_y = water_level;
		fish.anchor_z = pad.z + 0.25f;
		fish.radius = 0.65f + 0.008f * lily_pond_draw_mod(rng, 100);
		fish.angle = 0.01f * lily_pond_draw_mod(rng, 628);
		fish.speed = 0.32f + 0.0022f * lily_pond_draw_mod(rng, 100);
		fish.bob_phase = 0.01f * lily_pond_draw_mod(rng, 628);

		fish.node = memnew(Node3D);
		fish.node->set_name(String("Koi") + String::num_int64(i));
		add_child(fish.node);

		MeshInstance3D *body = memnew(MeshInstance3D);
		body->set_mesh(body_mesh);
		// The override belongs to this instance, which lets all koi share one body mesh and still
		// differ in colour.
		body->set_material_override(make_toon_material(p_toon, KOI_COLORS[i], 0.5f));
		body->set_scale(Vector3(1.18f, 0.62f, 2.15f));
		fish.node->add_child(body);

		MeshInstance3D *tail = memnew(MeshInstance3D);
		tail->set_mesh(tail_mesh);
		tail->set_material_override(make_toon_material(p_toon, KOI_COLORS[i], 0.4f));
		// The tail sits at -Z, so the fish faces +Z; the headings and the pitch in advance depend
		// on that.
		tail->set_position(Vector3(0.0f, 0.0f, -0.24f));
		tail->set_rotation(Vector3(0.0f, 0.0f, 0.35f));
		fish.node->add_child(tail);

		_place(fish.node, Transform3D(Basis(), Vector3(fish.anchor_x + fish.radius, water_level - 0.24f, fish.anchor_z)));
		koi.push_back(fish);
	}
}

void LilyPond::build_ripple_rings() {
	for (int i = 0; i < RING_COUNT; i++) {
		Ring ring;
		// Each ring needs its own material because its alpha fades separately, and its own mesh
		// because the material is set on the mesh.
		ring.material.instantiate();
		ring.material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
		ring.material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
		ring.material->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
		ring.material->set_albedo(Color(RING_RED, RING_GREEN, RING_BLUE, 0.0f));
		Ref<TorusMesh> mesh;
		mesh.instantiate();
		mesh->set_inner_radius(0.16f);
		mesh->set_outer_radius(0.21f);
		mesh->set_rings(4);
		mesh->set_ring_segments(24);
		mesh->set_material(ring.material);
		ring.node = memnew(MeshInstance3D);
		ring.node->set_mesh(mesh);
		ring.node->set_visible(false);
		add_child(ring.node);
		ripple_rings.push_back(ring);
	}
}

void LilyPond::build_leaves(const Ref<Shader> &p_toon) {
	Ref<CylinderMesh> mesh;
	mesh.instantiate();
	mesh->set_top_radius(1.0f);
	mesh->set_bottom_radius(1.0f);
	mesh->set_height(0.012f);
	mesh->set_radial_segments(7);
	mesh->set_rings(1);
	// Without pads no leaf is made, which also keeps the random index from being drawn over an
	// empty list.
	for (int i = 0; i < LEAF_COUNT && !pads.empty(); i++) {
		const Vector3 &pad = pads[rand_mod(rng, static_cast<uint32_t>(pads.size()))];
		Leaf leaf;
		// Offsets run from -0.6 to just under 0.6. Drawing z before x is part of the layout:
		// swapping the two lines would exchange the values.
		leaf.base_z = pad.z + 0.012f * lily_pond_draw_mod(rng, 100) - 0.6f;
		leaf.base_x = pad.x + 0.012f * lily_pond_draw_mod(rng, 100) - 0.6f;
		leaf.base_y = water_level;
		leaf.phase = 0.01f * lily_pond_draw_mod(rng, 628);
		leaf.speed = 0.08f + 0.0012f * lily_pond_draw_mod(rng, 100);

		leaf.node = memnew(MeshInstance3D);
		leaf.node->set_mesh(mesh);
		leaf.node->set_material_override(make_toon_material(p_toon, LEAF_COLORS[i % 3], 0.3f));
		// Kept in the leaf because advance rebuilds the whole basis each frame and must apply the
		// same scale again.
		leaf.size = 0.045f + 0.0005f * lily_pond_draw_mod(rng, 100);
		const Basis basis = Basis::from_scale(Vector3(leaf.size, 1.0f, 0.7f * leaf.size));
		_place(leaf.node, Transform3D(basis, Vector3(leaf.base_x, water_level + 0.02f, leaf.base_z)));
		add_child(leaf.node);
		leaves.push_back(leaf);
	}
}

void LilyPond::build_plop_sound() {
	PackedByteArray data = make_clip_data(PLOP_FRAMES);
	for (int i = 0; i < PLOP_FRAMES; i++) {
		const float t = static_cast<float>(i) / static_cast<float>(CLIP_MIX_RATE);
		// Ramps up over the first 10 milliseconds, so the tone does not start with a click.
		const float attack = std::clamp(t / 0.01f, 0.0f, 1.0f);
		// Falls from 800 at the start towards 180, with about 504 left after 0.1 seconds, which
		// gives the tone its drop.
		const float f = 180.0f + 620.0f * std::exp(-6.5f * t);
		const float tone = attack * std::exp(-5.0f * t) * std::sin(LILY_POND_TAU_F * f * t);
		// Every sample takes its noise from the shared generator, so changing the clip's length
		// also changes the random behaviour that follows.
		const float noise = rand_unit(rng) - 0.5f;
		const float x = (0.35f * std::exp(-13.0f * t) * noise + 0.55f * tone) * (1.0f - 0.2f * t / 0.32f);
		write_clip_sample(data, i, sample_scaled_clamp(x, 14000.0f));
	}
	plop_clip = make_clip_stream(data, false);
	plop_player = memnew(AudioStreamPlayer3D);
	plop_player->set_name("KoiPlop");
	plop_player->set_stream(plop_clip);
	plop_player->set_volume_db(-22.0f);
	plop_player->set_max_distance(20.0f);
	add_child(plop_player);
}

void LilyPond::advance(float p_delta) {
	const float dt = p_delta;
	elapsed += dt;
	const SkyCycle *current_sky = sky.get();
	const float rain_target = current_sky ? std::clamp(current_sky->rain_amount, 0.0f, 1.0f) : 0.0f;
	// The exponential makes the easing independent of the frame rate: for a steady target, two
	// steps of 0.05 seconds end where one of 0.1 does. About 63 percent of the gap closes in half
	// a second.
	smoothed_rain += (rain_target - smoothed_rain) * (1.0f - std::exp(-2.0f * dt));

	for (Koi &fish : koi) {
		if (!fish.node) {
			continue;
		}
		if (fish.jumping) {
			fish.jump_time += dt;
			const float t = std::min(fish.jump_time / fish.jump_duration, 1.0f);
			const float s = std::sin(LILY_POND_PI_F * t);
			// x and z run straight from start to end while the height follows half a sine wave,
			// peaking 0.54 above the water at t = 0.5. The pitch uses the same sine, so the nose
			// is raised most at the top and level at both ends.
			const Vector3 position(fish.jump_start.x + (fish.jump_end.x - fish.jump_start.x) * t, water_level + 0.02f + 0.52f * s, fish.jump_start.z + (fish.jump_end.z - fish.jump_start.z) * t);
			_place(fish.node, Transform3D(Basis::from_euler(Vector3(-0.85f * s, fish.heading, 0.0f)), position));
			if (t >= 1.0f) {
				fish.jumping = false;
				spawn_ripple(Vector3(fish.jump_end.x, water_level + 0.015f, fish.jump_end.z));
				if (plop_player) {
					_place_at(plop_player, Vector3(fish.jump_end.x, water_level + 0.05f, fish.jump_end.z));
					plop_player->set_pitch_scale(1.12f);
					plop_player->set_volume_db(-15.0f);
					plop_player->play(0.0f);
				}
			}
		} else {
			fish.angle += dt * fish.speed;
			// On the circle the fish moves along (-sin angle, cos angle), which is where +Z points
			// after a yaw of -angle. Neither value changes during a leap, so the fish later
			// resumes its circle at the angle it left.
			fish.heading = -fish.angle;
			const Vector3 position(fish.anchor_x + fish.radius * std::cos(fish.angle), water_level - 0.24f + 0.03f * std::sin(1.9f * elapsed + fish.bob_phase), fish.anchor_z + fish.radius * std::sin(fish.angle));
			_place(fish.node, Transform3D(yaw_basis(fish.heading), position));
		}
	}

	jump_timer -= dt;
	if (jump_timer <= 0.0f && !koi.empty()) {
		Koi &fish = koi[rand_mod(rng, static_cast<uint32_t>(koi.size()))];
		// If the chosen fish is already in the air, this turn is skipped; the timer below restarts
		// either way.
		if (!fish.jumping && fish.node) {
			fish.jump_start = _world_position(fish.node);
			// Leaps ahead and a little outwards of its circle.
			const float c = std::cos(fish.angle + 1.2f);
			// Straight along the circle would be the angle plus about 1.57. Using 1.2 falls 0.37
			// radians short of that, which gives the outward part.
			const float n = std::sin(fish.angle + 1.2f);
			fish.jumping = true;
			fish.jump_time = 0.0f;
			fish.jump_duration = 0.62f + 0.0015f * lily_pond_draw_mod(rng, 100);
			const float reach = 0.55f + 0.0035f * lily_pond_draw_mod(rng, 100);
			fish.jump_end = Vector3(fish.jump_start.x + c * reach, water_level - 0.2f, fish.jump_start.z + n * reach);
		}
		// Rain shortens the wait: roughly 18 to 35 seconds when dry, and 10 to 27 in full rain.
		jump_timer = 18.0f + 0.017f * lily_pond_draw_mod(rng, 1000) - 8.0f * smoothed_rain;
	}

	ripple_timer -= dt;
	if (ripple_timer <= 0.0f) {
		// In rain the ripples start at pads every 0.3 to 1.2 seconds; otherwise they appear near
		// the centre of a koi's circle every 1.8 to 4 seconds.
		if (smoothed_rain > RAIN_RIPPLES_FROM) {
			if (!pads.empty()) {
				const Vector3 &pad = pads[rand_mod(rng, static_cast<uint32_t>(pads.size()))];
				spawn_ripple(Vector3(pad.x, water_level + 0.02f, pad.z));
			}
			ripple_timer = 0.3f + 0.0009f * lily_pond_draw_mod(rng, 1000);
		} else {
			if (!koi.empty()) {
				const Koi &fish = koi[rand_mod(rng, static_cast<uint32_t>(koi.size()))];
				const float dz = 0.008f * lily_pond_draw_mod(rng, 100) - 0.4f;
				const float dx = 0.01f * lily_pond_draw_mod(rng, 100) - 0.5f;
				spawn_ripple(Vector3(fish.anchor_x + dx, water_level + 0.015f, fish.anchor_z + dz));
			}
			ripple_timer = 1.8f + 0.0022f * lily_pond_draw_mod(rng, 1000);
		}
	}

	for (Ring &ring : ripple_rings) {
		if (!ring.active || !ring.node) {
			continue;
		}
		ring.time += dt;
		const float t = ring.time / ring.duration;
		// A finished ring is hidden and becomes free for spawn_ripple again; no ring is created or
		// freed here.
		if (t >= 1.0f) {
			ring.active = false;
			ring.node->set_visible(false);
			continue;
		}
		const float spread = 0.55f + 2.6f * t;
		_place(ring.node, Transform3D(Basis::from_scale(Vector3(spread, 1.0f, spread)), ring.centre));
		if (ring.material.is_valid()) {
			ring.material->set_albedo(Color(RING_RED, RING_GREEN, RING_BLUE, RING_START_ALPHA * (1.0f - t)));
		}
	}

	for (Leaf &leaf : leaves) {
		if (!leaf.node) {
			continue;
		}
		leaf.phase += dt * leaf.speed;
		// The two axes swing at different rates, so the leaf wanders instead of tracing one closed
		// oval.
		const Vector3 position(leaf.base_x + 0.34f * std::sin(leaf.phase), water_level + 0.02f, leaf.base_z + 0.24f * std::cos(0.83f * leaf.phase));
		const Basis basis = yaw_basis(1.2f * leaf.phase).scaled_local(Vector3(leaf.size, 1.0f, 0.7f * leaf.size));
		_place(leaf.node, Transform3D(basis, position));
	}

	plop_timer -= dt;
	if (plop_timer <= 0.0f && plop_player && !koi.empty()) {
		const Koi &fish = koi[rand_mod(rng, static_cast<uint32_t>(koi.size()))];
		_place_at(plop_player, Vector3(fish.anchor_x, water_level + 0.05f, fish.anchor_z));
		// The landing sound uses the same player with other settings, so pitch and volume are both
		// set before each play.
		plop_player->set_pitch_scale(0.9f + 0.0025f * lily_pond_draw_mod(rng, 100));
		plop_player->set_volume_db(-22.0f);
		plop_player->play(0.0f);
		plop_timer = 7.0f + 0.006f * lily_pond_draw_mod(rng, 1000);
	}
}

// Takes the first idle ring. When all are busy the request is dropped and no random number is
// drawn.
void LilyPond::spawn_ripple(const Vector3 &p_world) {
	for (Ring &ring : ripple_rings) {
		if (ring.active) {
			continue;
		}
		ring.active = true;
		ring.time = 0.0f;
		ring.duration = 2.2f + 0.004f * lily_pond_draw_mod(rng, 100);
		ring.centre = p_world;
		if (ring.node) {
			// Placed at its starting size before it is shown, so the ring does not appear where it
			// last faded out.
			_place(ring.node, Transform3D(Basis::from_scale(Vector3(0.55f, 1.0f, 0.55f)), p_world));
			ring.node->set_visible(true);
		}
		if (ring.material.is_valid()) {
			ring.material->set_albedo(Color(RING_RED, RING_GREEN, RING_BLUE, RING_START_ALPHA));
		}
		return;
	}
}

} // namespace godot
