/*
 * Makes leaves fall around the player and keeps fixed piles on the ground that scatter and rustle
 * when run through. READY builds one leaf texture and mesh for both, then the emitters, the piles
 * and the voice. Each frame step eases rain and snow into wet_level and snow_cover, which decide
 * whether leaves fall, whether piles show and how dark they are. It then tests the player's speed
 * and distance against each pile and calls kick. Cooldowns are kept per pile, while the burst
 * emitter and the voice are shared.
 */
#include "entities/leaf_drift.h"

#include "kit/clips.h"
#include "kit/easing.h"
#include "kit/editor.h"
#include "kit/lookup.h"
#include "kit/random.h"
#include "props/ship_quest.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/gradient.hpp>
#include <godot_cpp/classes/image_texture.hpp>
#include <godot_cpp/classes/surface_tool.hpp>

#include <cmath>
#include <random>
#include <vector>

namespace godot {

namespace {

const float PILE_XZ[LeafDrift::PILE_COUNT][2] = { { 8.2f, 13.2f }, { 12.6f, 15.6f }, { 14.2f, 11.8f } };
const Color PILE_PALETTE[5] = {
	Color(0.90f, 0.62f, 0.20f),
	Color(0.82f, 0.40f, 0.14f),
	Color(0.60f, 0.24f, 0.10f),
	Color(0.46f, 0.30f, 0.14f),
	Color(0.93f, 0.78f, 0.34f),
};
// Transparent but white, so texture filtering at the leaf's edge does not blend in a dark colour.
const Color CLEAR(1, 1, 1, 0);
// New leaves stop before the piles vanish under growing snow; as it thaws, the piles return first.
constexpr float STOP_LEAVES_SNOW = 0.35f;
constexpr float HIDE_PILES_SNOW = 0.55f;

// Two quads share a middle column raised by 0.012, which gives the leaf a slight fold along its
// midrib. V runs from 1 at the bottom to 0 at the top, because image rows count downward.
Ref<ArrayMesh> make_leaf_mesh() {
	struct Corner {
		Vector2 uv;
		Vector3 position;
	};
	const Corner corners[6] = {
		{ Vector2(0, 1), Vector3(-0.058f, -0.092f, 0) },
		{ Vector2(0.5f, 1), Vector3(0, -0.092f, 0.012f) },
		{ Vector2(1, 1), Vector3(0.058f, -0.092f, 0) },
		{ Vector2(0, 0), Vector3(-0.058f, 0.092f, 0) },
		{ Vector2(0.5f, 0), Vector3(0, 0.092f, 0.012f) },
		{ Vector2(1, 0), Vector3(0.058f, 0.092f, 0) },
	};
	const int triangles[4][3] = { { 0, 1, 4 }, { 0, 4, 3 }, { 1, 2, 5 }, { 1, 5, 4 } };
	Ref<SurfaceTool> tool;
	tool.instantiate();
	tool->begin(Mesh::PRIMITIVE_TRIANGLES);
	for (const auto &triangle : triangles) {
		for (int index : triangle) {
			// SurfaceTool attaches the current colour and UV to the vertex added next, so both
			// must be set before add_vertex. White leaves the tint to the particle or instance
			// colour.
			tool->set_color(Color(1, 1, 1, 1));
			tool->set_uv(corners[index].uv);
			tool->add_vertex(corners[index].position);
		}
	}
	tool->generate_normals();
	return tool->commit();
}

// The scissor draws a texel fully or not at all at the 0.5 threshold, so overlapping leaves need
// no depth sorting. Culling is off because a tumbling leaf shows both sides. The vertex colour
// flag is what lets the ramp and the pile palette tint the grey texture.
Ref<StandardMaterial3D> make_leaf_material(const Ref<ImageTexture> &p_texture, float p_roughness) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_albedo(Color(1, 1, 1, 1));
	material->set_texture(BaseMaterial3D::TEXTURE_ALBEDO, p_texture);
	material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA_SCISSOR);
	material->set_alpha_scissor_threshold(0.5f);
	material->set_cull_mode(BaseMaterial3D::CULL_DISABLED);
	material->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
	material->set_roughness(p_roughness);
	return material;
}

// The emitters use this as a colour over lifetime, so a leaf passes through the tints as it ages.
// With a 14 s life, the second tint is reached after 0.28 * 14 = 3.92 s.
Ref<Gradient> make_leaf_ramp() {
	Ref<Gradient> ramp;
	ramp.instantiate();
	PackedFloat32Array offsets;
	PackedColorArray colours;
	const float stops[5] = { 0.0f, 0.28f, 0.55f, 0.8f, 1.0f };
	const Color tints[5] = {
		Color(0.92f, 0.70f, 0.22f),
		Color(0.86f, 0.46f, 0.16f),
		Color(0.66f, 0.27f, 0.12f),
		Color(0.48f, 0.30f, 0.14f),
		Color(0.95f, 0.82f, 0.38f),
	};
	for (int i = 0; i < 5; i++) {
		offsets.push_back(stops[i]);
		colours.push_back(tints[i]);
	}
	ramp->set_offsets(offsets);
	ramp->set_colors(colours);
	return ramp;
}

CPUParticles3D *add_leaf_emitter(Node *p_parent, const char *p_name, const Ref<ArrayMesh> &p_mesh, const Ref<Gradient> &p_ramp) {
	CPUParticles3D *emitter = memnew(CPUParticles3D);
	emitter->set_name(p_name);
	// World coordinates leave leaves already in the air where they are when the emitter moves with
	// the player or jumps to another pile.
	emitter->set_use_local_coordinates(false);
	emitter->set_mesh(p_mesh);
	emitter->set_color_ramp(p_ramp);
	emitter->set_particle_flag(CPUParticles3D::PARTICLE_FLAG_ROTATE_Y, true);
	emitter->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	p_parent->add_child(emitter);
	return emitter;
}

void set_range(CPUParticles3D *p_emitter, CPUParticles3D::Parameter p_param, float p_min, float p_max) {
	p_emitter->set_param_min(p_param, p_min);
	p_emitter->set_param_max(p_param, p_max);
}

} // namespace

void LeafDrift::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_leaf_amount"), &LeafDrift::get_leaf_amount);
	ClassDB::bind_method(D_METHOD("get_pile_count"), &LeafDrift::get_pile_count);
	ClassDB::bind_method(D_METHOD("get_emitting"), &LeafDrift::get_emitting);
	ClassDB::bind_method(D_METHOD("get_piles_hidden"), &LeafDrift::get_piles_hidden);
	ClassDB::bind_method(D_METHOD("get_wet_level"), &LeafDrift::get_wet_level);
	ClassDB::bind_method(D_METHOD("get_snow_cover"), &LeafDrift::get_snow_cover);
	ClassDB::bind_method(D_METHOD("get_kick_count"), &LeafDrift::get_kick_count);
}

// Draws the leaf in shades of grey from formulas, one pixel centre at a time. Here d is the
// distance from the vertical midline and b runs from 0 to 1 along the blade, which covers v from
// 0.05 to 0.84. Pixels outside both blade and stalk stay clear.
Ref<Image> LeafDrift::make_leaf_image() {
	Ref<Image> image = Image::create_empty(TEXTURE_SIZE, TEXTURE_SIZE, false, Image::FORMAT_RGBA8);
	const float size = static_cast<float>(TEXTURE_SIZE);
	for (int y = 0; y < TEXTURE_SIZE; y++) {
		for (int x = 0; x < TEXTURE_SIZE; x++) {
			const float u = (static_cast<float>(x) + 0.5f) / size;
			const float v = (static_cast<float>(y) + 0.5f) / size;
			const float d = std::fabs(u - 0.5f);
			const float b = (v - 0.05f) / 0.79f;
			Color pixel = CLEAR;
			if (b >= 0.0f && b <= 1.0f) {
				// Half the blade's width at b, with a small ripple for a jagged edge. At b = 0.5
				// it is about 0.414, so the blade spans u from roughly 0.086 to 0.914.
				const float w = 0.4f * std::pow(std::sin(static_cast<float>(Math_PI) * b), 0.62f) * (1.0f + 0.035f * std::sin(41.0f * b));
				// The distance inside the edge, scaled to pixels, so alpha climbs from 0 to 1
				// within about one pixel at any texture size.
				const float e = (w - d) * size * 1.35f;
				if (e >= 0.0f) {
					const float alpha = std::fmin(1.0f, e);
					float lightness = 1.0f;
					if (alpha != 0.0f) {
						// Runs from 0 at the edge to 1 at the midline, which brightens the blade
						// from 0.8 toward its middle.
						const float c = 1.0f - d / std::fmax(w, 0.001f);
						const float shade = c < 0.0f ? 0.8f : 0.8f + 0.2f * std::fmin(1.0f, c);
						lightness = shade * (1.0f + 0.06f * (1.0f - b));
						if (d < 0.007f) {
							lightness *= 0.6f;
						}
						// One pair of side veins: the line b = 0.3 + 0.45 * d is mirrored by d and
						// forms a V.
						if (std::fabs(b - 0.3f - 0.45f * d) < 0.012f) {
							lightness *= 0.86f;
						}
					}
					pixel = Color(lightness, lightness, lightness, alpha);
				}
				// The stalk overlaps the lower blade here and continues in the branch below until
				// v reaches 0.97, so the two parts join without a gap.
				if (v > 0.82f && d < 0.012f) {
					pixel = Color(0.62f, 0.62f, 0.62f, 1.0f);
				}
			} else if (b > 1.0f && v < 0.97f && d < 0.012f) {
				pixel = Color(0.62f, 0.62f, 0.62f, 1.0f);
			}
			image->set_pixel(x, y, pixel);
		}
	}
	return image;
}

// Takes two passes, because the gain depends on the loudest sample of the whole clip. The fixed
// seed makes the result the same on each run.
ClipSamples LeafDrift::synth_rustle() {
	std::mt19937 noise(RUSTLE_SEED);
	std::vector<float> values(RUSTLE_FRAMES);
	float low = 0.0f;
	// Starting just above zero keeps the gain division finite even if all the samples were silent.
	float peak = 0.0001f;
	for (int i = 0; i < RUSTLE_FRAMES; i++) {
		const float t = clip_time(i);
		const float n = rand_range(noise, -0.5f, 0.5f);
		low += (n - low) * 0.3f;
		// Subtracting the low-passed value leaves the crisp upper part of the noise. A 6 ms rise,
		// a quick decay and a wavering factor between 0.1 and 1 turn it into a crackle.
		values[i] = std::fmin(1.0f, t / 0.006f) * std::exp(-13.0f * t) * (n - low) * (0.55f + 0.45f * std::sin(210.0f * t + 3.0f * std::sin(53.0f * t))) * 1.6f;
		peak = std::fmax(peak, std::fabs(values[i]));
	}
	// Brings the peak to 0.72, which leaves headroom before the clamp.
	const float gain = 0.72f / peak;
	return synth_samples(RUSTLE_FRAMES, [&values, gain](int64_t p_frame) { return sample_scaled_clamp(values[p_frame] * gain, 32000.0f); });
}

Ref<AudioStreamWAV> LeafDrift::make_rustle() {
	return make_clip_stream(synth_rustle(), false);
}

void LeafDrift::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (builds_on_entering(this)) {
				rustle_job.start(&LeafDrift::synth_rustle);
			}
		} break;
		case NOTIFICATION_READY: {
			if (in_editor()) {
				return;
			}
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

void LeafDrift::build() {
	const Ref<ImageTexture> texture = ImageTexture::create_from_image(make_leaf_image());
	leaf_mesh = make_leaf_mesh();
	leaf_material = make_leaf_material(texture, 0.85f);
	leaf_material->set_shading_mode(BaseMaterial3D::SHADING_MODE_PER_PIXEL);
	leaf_material->set_flag(BaseMaterial3D::FLAG_DONT_RECEIVE_SHADOWS, true);
	leaf_mesh->surface_set_material(0, leaf_material);
	const Ref<Gradient> ramp = make_leaf_ramp();

	falling_leaves = add_leaf_emitter(this, "FallingLeaves", leaf_mesh, ramp);
	falling_leaves->set_amount(160);
	falling_leaves->set_lifetime(14.0);
	// Simulates half a lifetime in advance, so leaves are already in the air when the scene
	// appears.
	falling_leaves->set_pre_process_time(7.0);
	falling_leaves->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_BOX);
	falling_leaves->set_emission_box_extents(Vector3(9, 0.4f, 9));
	// Culling goes by this box, so it reaches well past the emission area: 18 units to each side,
	// 14 down and 8 up.
	falling_leaves->set_visibility_aabb(AABB(Vector3(-18, -14, -18), Vector3(36, 22, 36)));
	falling_leaves->set_direction(Vector3(0, -1, 0));
	falling_leaves->set_spread(24.0f);
	set_range(falling_leaves, CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.05f, 0.3f);
	// Only a starting value: step replaces the gravity with a swaying one.
	falling_leaves->set_gravity(Vector3(0.2f, -0.22f, 0.12f));
	set_range(falling_leaves, CPUParticles3D::PARAM_DAMPING, 0.1f, 0.18f);
	set_range(falling_leaves, CPUParticles3D::PARAM_ANGULAR_VELOCITY, -160.0f, 160.0f);
	set_range(falling_leaves, CPUParticles3D::PARAM_SCALE, 0.8f, 1.35f);

	kick_burst = add_leaf_emitter(this, "KickBurst", leaf_mesh, ramp);
	kick_burst->set_amount(18);
	kick_burst->set_lifetime(1.5);
	kick_burst->set_one_shot(true);
	kick_burst->set_explosiveness_ratio(0.85f);
	kick_burst->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
	kick_burst->set_emission_sphere_radius(0.3f);
	kick_burst->set_direction(Vector3(0, 1, 0));
	kick_burst->set_spread(65.0f);
	set_range(kick_burst, CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, 0.7f, 1.9f);
	kick_burst->set_gravity(Vector3(0, -2.4f, 0));
	set_range(kick_burst, CPUParticles3D::PARAM_ANGULAR_VELOCITY, -520.0f, 520.0f);
	set_range(kick_burst, CPUParticles3D::PARAM_SCALE, 0.6f, 1.1f);
	// An emitter starts out emitting, so it is stopped here to prevent a burst before the first
	// kick.
	kick_burst->set_emitting(false);

	const TerrainBuilder *terrain = find_from_root<TerrainBuilder>(this, "Terrain");
	for (int k = 0; k < PILE_COUNT; k++) {
		const float x = PILE_XZ[k][0];
		const float z = PILE_XZ[k][1];
		// Without terrain the piles lie at height 0. The centres must be filled before
		// build_piles, which places leaves around them, and kick uses them again later.
		pile_centres[k] = Vector3(x, terrain ? terrain->height_at(x, z) : 0.0f, z);
	}
	pile_material = make_leaf_material(texture, 0.9f);
	build_piles();

	rustle_sound = take_clip_stream(rustle_job, &LeafDrift::synth_rustle, false);
	rustle_voice = add_voice(this, "LeafRustle", rustle_sound, -7.0f, 16.0f);
	rustle_voice->set_unit_size(4.0f);
}

void LeafDrift::build_piles() {
	// A copy of the mesh carries the pile material. Setting that material on leaf_mesh itself
	// would also darken the falling leaves when it rains.
	Ref<ArrayMesh> pile_leaf = leaf_mesh->duplicate();
	pile_leaf->surface_set_material(0, pile_material);
	pile_multimesh.instantiate();
	pile_multimesh->set_transform_format(MultiMesh::TRANSFORM_3D);
	pile_multimesh->set_use_colors(true);
	pile_multimesh->set_mesh(pile_leaf);
	// The transform format and colour use can be changed only while the instance count is zero, so
	// the count comes after them.
	pile_multimesh->set_instance_count(PILE_COUNT * LEAVES_PER_PILE);

	std::mt19937 rng(PILE_SEED);
	for (int i = 0; i < PILE_COUNT * LEAVES_PER_PILE; i++) {
		const Vector3 &centre = pile_centres[i / LEAVES_PER_PILE];
		// Each leaf takes six draws in a fixed order from one seeded generator, so an added or
		// moved draw rearranges the leaves that follow.
		const float a = 6.28318f * rand_unit(rng);
		// The square root pushes leaves outward so they do not crowd the centre. A draw of 0.25
		// gives 0.1 + 0.28 * 0.5 = 0.24, within a range of 0.1 to 0.38.
		const float r = 0.1f + 0.28f * std::sqrt(rand_unit(rng));
		const float yaw = 6.28318f * rand_unit(rng);
		// Lays the upright leaf flat with up to 0.25 radians of lean either way; a draw of 0.5
		// gives exactly -pi / 2.
		const float tilt = (rand_unit(rng) - 0.5f) * 0.5f - static_cast<float>(Math_PI) / 2.0f;
		const float lift = 0.012f + 0.018f * rand_unit(rng);
		// The remainder keeps the index inside the palette even if the draw were to reach 1.
		const Color colour = PILE_PALETTE[static_cast<int>(5.0f * rand_unit(rng)) % 5];
		// The tilt applies first and the yaw second, so leaves lie down and are then turned about
		// the vertical.
		const Basis basis = Basis(Vector3(0, 1, 0), yaw) * Basis(Vector3(1, 0, 0), tilt);
		pile_multimesh->set_instance_transform(i, Transform3D(basis, centre + Vector3(r * std::cos(a), lift, r * std::sin(a))));
		pile_multimesh->set_instance_color(i, colour);
	}
	leaf_piles = memnew(MultiMeshInstance3D);
	leaf_piles->set_name("LeafPiles");
	leaf_piles->set_multimesh(pile_multimesh);
	leaf_piles->set_cast_shadows_setting(GeometryInstance3D::SHADOW_CASTING_SETTING_OFF);
	add_child(leaf_piles);
}

void LeafDrift::step(float p_delta) {
	elapsed += p_delta;
	// The lookups below start from the tree's root, so there is nothing to do without one. The
	// clock has already advanced by then.
	if (!is_inside_tree() || !get_tree()->get_root()) {
		return;
	}
	const Node3D *walker = keep_neighbour(player, this, "Player", Lookup::FROM_ROOT);
	const SkyCycle *cycle = keep_neighbour(sky, this, "SkyCycle", Lookup::FROM_ROOT);
	const ShipQuest *quest = keep_neighbour(ship_quest, this, "ShipQuest", Lookup::FROM_ROOT);
	const bool departing = quest && quest->departing;

	// Without a sky cycle the weather counts as dry. Clamping to 0 to 1 keeps the eased levels
	// comparable with the snow thresholds and the albedo within range.
	const float rain = cycle ? std::fmin(std::fmax(cycle->rain_amount, 0.0f), 1.0f) : 0.0f;
	const float snow = cycle ? std::fmin(std::fmax(cycle->snow_amount, 0.0f), 1.0f) : 0.0f;
	wet_level = ease_toward(wet_level, rain, 0.4f, p_delta);
	snow_cover = ease_toward(snow_cover, snow, 0.25f, p_delta);

	if (falling_leaves) {
		const bool falling = snow_cover < STOP_LEAVES_SNOW && !departing;
		// Touches the emitter only on a change. Stopping it ends new leaves, while those in the
		// air finish their fall.
		if (falling_leaves->is_emitting() != falling) {
			falling_leaves->set_emitting(falling);
		}
		if (walker) {
			// The leaves start 5 units above the player, so the shower follows wherever the player
			// goes.
			falling_leaves->set_global_position(walker->get_global_position() + Vector3(0, 5, 0));
		}
		// The two sines have different rates, so the sideways drift does not settle into a simple
		// loop. The x part swings between 0.05 and 0.35.
		falling_leaves->set_gravity(Vector3(0.2f + 0.15f * std::sin(0.41f * elapsed), -0.32f, 0.12f + 0.1f * std::sin(0.27f * elapsed + 1.3f)));
	}

	piles_hidden = snow_cover > HIDE_PILES_SNOW;
	if (leaf_piles) {
		leaf_piles->set_visible(!piles_hidden);
	}
	// The threshold avoids writing the material for changes too small to see. At full wetness the
	// albedo is (0.58, 0.56, 0.52), darker and slightly warmer.
	if (std::fabs(wet_level - applied_wet) > 0.004f && pile_material.is_valid()) {
		applied_wet = wet_level;
		const float w = wet_level;
		pile_material->set_albedo(Color(1.0f - 0.42f * w, 1.0f - 0.44f * w, 1.0f - 0.48f * w, 1.0f));
	}

	// Gives null for a missing player or one that is not a CharacterBody3D; the piles then cannot
	// be kicked, though cooldowns still run down.
	const CharacterBody3D *runner = Object::cast_to<CharacterBody3D>(walker);
	float speed = 0.0f;
	if (runner) {
		const Vector3 v = runner->get_velocity();
		// Height is left out, so falling or jumping straight down on a pile does not count as
		// running.
		speed = Vector2(v.x, v.z).length();
	}
	for (int k = 0; k < PILE_COUNT; k++) {
		if (pile_cooldowns[k] > 0.0f) {
			// The frame that brings a cooldown to zero still skips the pile, so a new kick is
			// possible from the next frame.
			pile_cooldowns[k] = std::fmax(0.0f, pile_cooldowns[k] - p_delta);
			continue;
		}
		if (!runner || speed < KICK_SPEED || piles_hidden) {
			continue;
		}
		const Vector3 at = runner->get_global_position();
		if (Vector2(at.x - pile_centres[k].x, at.z - pile_centres[k].z).length() < KICK_REACH) {
			kick(k);
		}
	}
}

// Expects an index below PILE_COUNT. The cooldown is set first, so a player who stays in the pile
// does not set it off every frame.
void LeafDrift::kick(int p_pile) {
	pile_cooldowns[p_pile] = KICK_COOLDOWN;
	kick_count++;
	if (kick_burst) {
		kick_burst->set_global_position(pile_centres[p_pile] + Vector3(0, 0.05f, 0));
		// Clears what is left of an earlier burst, so a one-shot emitter can fire again at its new
		// place.
		kick_burst->restart();
		kick_burst->set_emitting(true);
	}
	if (rustle_voice && rustle_sound.is_valid()) {
		rustle_voice->set_global_position(pile_centres[p_pile] + Vector3(0, 0.08f, 0));
		// Varies the pitch without a random draw. The first three kicks give remainders 7, 4 and
		// 1, so pitches of 1.032, 0.984 and 0.936; the pattern repeats after ten kicks.
		rustle_voice->set_pitch_scale(0.92f + static_cast<float>((kick_count * 37) % 10) * 0.16f / 10.0f);
		rustle_voice->play();
	}
}

} // namespace godot
