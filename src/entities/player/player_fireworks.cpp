/*
 * Stages a firework in two timed steps and fades its light frame by frame. launch_firework builds
 * every node up front, starts the rocket and its sound at once, and leaves the burst layers, bang
 * and light idle at the burst point. Two scene tree timers then call back into the player: the
 * first starts the idle nodes and records the light in firework_flashes, the second frees what is
 * left. update_firework_flashes has to be called repeatedly with the elapsed time, since it alone
 * moves a recorded light along its rise and fall.
 */
#include "entities/player/player.h"

#include "kit/clips.h"

#include <godot_cpp/classes/audio_stream_player3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/omni_light3d.hpp>
#include <godot_cpp/classes/quad_mesh.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/scene_tree_timer.hpp>
#include <godot_cpp/classes/texture2d.hpp>

#include <cmath>

namespace godot {

namespace {

// The size 6 is repeated in launch_firework, in the modulo of both index calculations, so a change
// in the number of colours must be made there too.
const Color FIREWORK_PALETTE[6] = {
	Color(1.0f, 0.85f, 0.15f),
	Color(1.0f, 0.18f, 0.42f),
	Color(0.2f, 0.85f, 1.0f),
	Color(0.25f, 1.0f, 0.45f),
	Color(0.95f, 0.35f, 1.0f),
	Color(1.0f, 0.52f, 0.1f),
};

// Equal to ROCKET.lifetime, so the burst opens as the first rocket particles die. With a level
// facing the burst point is sqrt(35² + 24²), about 42.4 units away, and a rocket particle at 48 to
// 54 units per second covers 36 to 40.5 units in 0.75 s before gravity.
const float BURST_DELAY = 0.75f;
// Counted from launch, not from the burst: 4.0 - 0.75 leaves the burst nodes 3.25 s. That must
// stay longer than FLASH_END, or the light is freed in the middle of its fade.
const float CLEANUP_DELAY = 4.0f;
const float FLASH_PEAK = 95.0f;
// Both this and FLASH_END are measured on the flash record's own age, so they start at the burst.
const float FLASH_RISE = 0.12f;
const float FLASH_END = 1.6f;

struct ParticleLayer {
	int amount;
	float lifetime;
	float explosiveness;
	float sphere_radius; // 0: a point
	float spread;
	Vector3 gravity;
	float velocity_min, velocity_max;
	float damping_min, damping_max;
	float quad_size;
	Color emission;
	float emission_energy;
};

// The emission colour reaches make_layer as an argument and is not read from the row: the calls
// for ROCKET and WILLOW pass the row's own colour, those for BURST and SPARKS a palette colour.
const ParticleLayer ROCKET = { 48, 0.75f, 0.88f, 0.0f, 6.0f, Vector3(0.0f, -4.0f, 0.0f), 48.0f, 54.0f, 0.0f, 0.0f, 0.38f, Color(1.0f, 0.9f, 0.45f), 8.5f };
const ParticleLayer BURST = { 260, 2.2f, 0.98f, 0.6f, 180.0f, Vector3(0.0f, -4.8f, 0.0f), 22.0f, 38.0f, 4.0f, 6.2f, 0.65f, Color(), 9.0f };
const ParticleLayer SPARKS = { 160, 2.5f, 0.95f, 0.8f, 180.0f, Vector3(0.0f, -3.8f, 0.0f), 14.0f, 28.0f, 3.2f, 5.2f, 0.42f, Color(), 7.5f };
const ParticleLayer WILLOW = { 110, 3.0f, 0.85f, 0.4f, 180.0f, Vector3(0.0f, -6.8f, 0.0f), 10.0f, 20.0f, 2.5f, 4.0f, 0.28f, Color(1.0f, 0.95f, 0.72f), 8.0f };

// A missing texture gives a null reference, which make_layer accepts by leaving the quads
// untextured.
Ref<Texture2D> load_spark_texture() {
	const String path = "res://assets/firework_spark.png";
	ResourceLoader *loader = ResourceLoader::get_singleton();
	if (!loader || !loader->exists(path)) {
		return Ref<Texture2D>();
	}
	return loader->load(path);
}

// One layer with its own quad and material; p_direction stays the engine's default when null.
CPUParticles3D *make_layer(const ParticleLayer &p_layer, const Color &p_color, const Color &p_emission, const Ref<Texture2D> &p_spark, const Vector3 *p_direction) {
	Ref<StandardMaterial3D> material;
	material.instantiate();
	material->set_transparency(BaseMaterial3D::TRANSPARENCY_ALPHA);
	material->set_shading_mode(BaseMaterial3D::SHADING_MODE_UNSHADED);
	// set_color below arrives in the shader as the vertex colour; without this flag the particles
	// would ignore it.
	material->set_flag(BaseMaterial3D::FLAG_ALBEDO_FROM_VERTEX_COLOR, true);
	material->set_billboard_mode(BaseMaterial3D::BILLBOARD_PARTICLES);
	// Billboarding rebuilds the orientation and would otherwise drop the particle's scale.
	material->set_flag(BaseMaterial3D::FLAG_BILLBOARD_KEEP_SCALE, true);
	material->set_feature(BaseMaterial3D::FEATURE_EMISSION, true);
	material->set_emission(p_emission);
	material->set_emission_energy_multiplier(p_layer.emission_energy);
	if (p_spark.is_valid()) {
		material->set_texture(BaseMaterial3D::TEXTURE_ALBEDO, p_spark);
	}
	Ref<QuadMesh> quad;
	quad.instantiate();
	quad->set_size(Vector2(p_layer.quad_size, p_layer.quad_size));
	quad->set_material(material);

	CPUParticles3D *particles = memnew(CPUParticles3D);
	particles->set_amount(p_layer.amount);
	particles->set_lifetime(p_layer.lifetime);
	particles->set_one_shot(true);
	particles->set_explosiveness_ratio(p_layer.explosiveness);
	if (p_layer.sphere_radius > 0.0f) {
		particles->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_SPHERE);
		particles->set_emission_sphere_radius(p_layer.sphere_radius);
	} else {
		particles->set_emission_shape(CPUParticles3D::EMISSION_SHAPE_POINT);
	}
	// Direction matters for a narrow cone such as the rocket's 6 degrees. At a spread of 180
	// degrees particles leave to all sides, so those layers can do without one.
	if (p_direction) {
		particles->set_direction(*p_direction);
	}
	particles->set_spread(p_layer.spread);
	particles->set_gravity(p_layer.gravity);
	particles->set_param_min(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, p_layer.velocity_min);
	particles->set_param_max(CPUParticles3D::PARAM_INITIAL_LINEAR_VELOCITY, p_layer.velocity_max);
	if (p_layer.damping_max > 0.0f) {
		particles->set_param_min(CPUParticles3D::PARAM_DAMPING, p_layer.damping_min);
		particles->set_param_max(CPUParticles3D::PARAM_DAMPING, p_layer.damping_max);
	}
	particles->set_color(p_color);
	particles->set_mesh(quad);
	// A new CPUParticles3D emits by default. Switching it off lets the burst layers wait for the
	// timer, and the caller must start each layer itself.
	particles->set_emitting(false);
	return particles;
}

// The voice comes back without a parent, so the caller has to add it to the tree before playing
// it. With a null stream it is still a valid node that makes no sound.
AudioStreamPlayer3D *make_voice(const Ref<AudioStream> &p_stream, float p_unit_size, float p_max_distance, float p_volume_db) {
	AudioStreamPlayer3D *voice = memnew(AudioStreamPlayer3D);
	voice->set_unit_size(p_unit_size);
	voice->set_max_distance(p_max_distance);
	voice->set_volume_db(p_volume_db);
	if (p_stream.is_valid()) {
		voice->set_stream(p_stream);
	}
	return voice;
}

bool in_tree(Node *p_node) {
	return p_node && p_node->is_inside_tree();
}

} // namespace

void Player::launch_firework() {
	// The nodes become siblings of the player, not children, so the effect stays where it was
	// fired while the player walks on.
	Node *parent = get_parent();
	if (!parent) {
		return;
	}
	const Vector3 origin = get_global_position();
	// Used when facing is zero or not finite. Otherwise the burst lies 35 units along the facing
	// and 24 up: facing (1, 0, 0) gives (35, 24, 0), and facing (0, 0, -1) gives this same
	// default.
	Vector3 offset(0.0f, 24.0f, -35.0f);
	if (facing.is_finite() && facing.length_squared() > 0.0f) {
		const Vector3 f = facing.normalized();
		if (f.length_squared() >= 0.001f) {
			offset = Vector3(35.0f * f.x, 24.0f + 35.0f * f.y, 35.0f * f.z);
		}
	}
	const Vector3 burst_point = origin + offset;

	const Ref<AudioStream> launch_sound = load_optional_sound("res://assets/audio/firework_launch.wav");
	const Ref<AudioStream> bang_sound = load_optional_sound("res://assets/audio/firework_bang.wav");
	const Ref<Texture2D> spark = load_spark_texture();

	AudioStreamPlayer3D *launch_voice = make_voice(launch_sound, 16.0f, 180.0f, 0.0f);
	// Adding comes before placing and playing, because both a global position and playback need
	// the node inside the tree.
	parent->add_child(launch_voice);
	launch_voice->set_global_position(origin);
	launch_voice->play();

	const Vector3 rocket_direction = offset.is_finite() ? offset.normalized() : Vector3();
	CPUParticles3D *rocket = make_layer(ROCKET, Color(1.0f, 0.92f, 0.55f), ROCKET.emission, spark, &rocket_direction);
	parent->add_child(rocket);
	rocket->set_global_position(origin + Vector3(0.0f, 0.6f, 0.0f));
	rocket->set_emitting(true);

	// This root carries the position for the bang, the three layers and the light, which all sit
	// at its origin, and freeing it frees them together.
	Node3D *burst = memnew(Node3D);
	burst->set_name("FireworkBurst");
	parent->add_child(burst);
	burst->set_global_position(burst_point);

	// Two raw draws; the offset of 1 to 5 keeps the second colour off the first.
	const uint32_t r1 = uint32_t(rng());
	const uint32_t r2 = uint32_t(rng());
	const int primary_index = int(r1 % 6u);
	// With r1 % 6 = 4 and r2 % 5 = 3 the index is (4 + 1 + 3) % 6 = 2.
	const int secondary_index = (primary_index + 1 + int(r2 % 5u)) % 6;
	const Color primary = FIREWORK_PALETTE[primary_index];
	const Color secondary = FIREWORK_PALETTE[secondary_index];

	AudioStreamPlayer3D *bang_voice = make_voice(bang_sound, 36.0f, 400.0f, 2.0f);
	burst->add_child(bang_voice);

	const Vector3 up(0.0f, 1.0f, 0.0f);
	CPUParticles3D *main_ball = make_layer(BURST, primary, primary, spark, &up);
	main_ball->set_name("BurstParticles");
	burst->add_child(main_ball);
	CPUParticles3D *sparks = make_layer(SPARKS, secondary, secondary, spark, nullptr);
	sparks->set_name("SparkParticles");
	burst->add_child(sparks);
	CPUParticles3D *willow = make_layer(WILLOW, Color(1.0f, 0.96f, 0.8f), WILLOW.emission, spark, nullptr);
	willow->set_name("WillowParticles");
	burst->add_child(willow);

	OmniLight3D *flash = memnew(OmniLight3D);
	flash->set_name("FlashLight");
	flash->set_color(primary);
	// The light is dark until the burst handler raises it.
	flash->set_param(Light3D::PARAM_ENERGY, 0.0f);
	flash->set_param(Light3D::PARAM_RANGE, 140.0f);
	flash->set_param(Light3D::PARAM_ATTENUATION, 1.25f);
	burst->add_child(flash);

	SceneTree *tree = get_tree();
	if (!tree) {
		return;
	}
	Ref<SceneTreeTimer> burst_timer = tree->create_timer(BURST_DELAY);
	// The handlers are looked up by name, so they must be bound on the class, and the bound values
	// must keep the order of the handler's parameters.
	burst_timer->connect("timeout", Callable(this, "_on_firework_burst").bind(main_ball, sparks, willow, bang_voice, flash, FLASH_PEAK));
	Ref<SceneTreeTimer> cleanup_timer = tree->create_timer(CLEANUP_DELAY);
	cleanup_timer->connect("timeout", Callable(this, "_on_firework_cleanup").bind(burst, rocket, launch_voice));
}

void Player::_on_firework_burst(Node *p_burst, Node *p_sparks, Node *p_willow, Node *p_bang_voice, Node *p_flash_light, float p_max_energy) {
	Node *layers[3] = { p_burst, p_sparks, p_willow };
	for (Node *layer : layers) {
		CPUParticles3D *particles = Object::cast_to<CPUParticles3D>(layer);
		// A node may have left the tree during the delay; each one is checked by itself, so one
		// loss does not stop the rest.
		if (in_tree(particles)) {
			particles->set_emitting(true);
		}
	}
	AudioStreamPlayer3D *bang = Object::cast_to<AudioStreamPlayer3D>(p_bang_voice);
	if (in_tree(bang)) {
		bang->play();
	}
	OmniLight3D *flash = Object::cast_to<OmniLight3D>(p_flash_light);
	if (in_tree(flash)) {
		flash->set_param(Light3D::PARAM_ENERGY, p_max_energy);
		// The record hands the light over to update_firework_flashes; without it the light would
		// stay at its peak until cleanup.
		FireworkFlash record;
		record.light.set(flash);
		record.peak_energy = p_max_energy;
		firework_flashes.push_back(record);
	}
}

void Player::_on_firework_cleanup(Node *p_burst_root, Node *p_rocket, Node *p_launch_voice) {
	Node *nodes[3] = { p_burst_root, p_rocket, p_launch_voice };
	for (Node *node : nodes) {
		if (in_tree(node)) {
			node->queue_free();
		}
	}
}

void Player::update_firework_flashes(float p_delta) {
	// The index moves on only when the record is kept. After an erase the next record slides into
	// slot i, and the reference taken from that slot must not be used again.
	for (size_t i = 0; i < firework_flashes.size();) {
		FireworkFlash &flash = firework_flashes[i];
		OmniLight3D *light = flash.light.get();
		if (!in_tree(light)) {
			firework_flashes.erase(firework_flashes.begin() + long(i));
			continue;
		}
		flash.age += p_delta;
		if (flash.age < FLASH_RISE) {
			// Linear rise: at age 0.06 with a peak of 95 the energy is 0.06 / 0.12 * 95 = 47.5.
			light->set_param(Light3D::PARAM_ENERGY, flash.age / FLASH_RISE * flash.peak_energy);
		} else if (flash.age < FLASH_END) {
			// fall runs from 1 to 0 and is squared for a fast drop with a long tail: at age 0.86
			// it is 1 - 0.74 / 1.48 = 0.5, so a peak of 95 gives 23.75.
			const float fall = 1.0f - (flash.age - FLASH_RISE) / (FLASH_END - FLASH_RISE);
			light->set_param(Light3D::PARAM_ENERGY, fall * fall * flash.peak_energy);
		} else {
			light->set_param(Light3D::PARAM_ENERGY, 0.0f);
			light->queue_free();
			firework_flashes.erase(firework_flashes.begin() + long(i));
			continue;
		}
		i++;
	}
}

} // namespace godot
