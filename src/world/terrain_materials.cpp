// Every frame: the sky's weather and sun into the registered materials, the night glow of the mushrooms,
// the grass pressed down by the player and the farm animals, and the stream ice in snow.

#include "world/terrain_builder.h"

#include "kit/lookup.h"
#include "world/landing_press.h"
#include "world/sky_cycle.h"

#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <godot_cpp/variant/typed_array.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace godot {

namespace {

// The grass shaders take this many walkers.
constexpr int MAX_TRAMPLE_SOURCES = 8;

struct TrampleSource {
	Node3D *node = nullptr;
	Vector3 position;
};

// The player goes in first, so the cap can drop only animals. A terrain without a parent gives an
// empty list, and one outside a scene tree gives at most the player.
std::vector<TrampleSource> gather_trample_sources(const Node *p_terrain) {
	std::vector<TrampleSource> sources;
	sources.reserve(MAX_TRAMPLE_SOURCES);
	if (!p_terrain->get_parent()) {
		return sources;
	}
	static const NodePath player_path("Player");
	static const StringName farm_animals("farm_animals");
	// Found as any node, then taken only as a Node3D: a child "Player" of another class hides one deeper down.
	if (Node3D *player_3d = Object::cast_to<Node3D>(find_below_parent<Node>(p_terrain, player_path))) {
		sources.push_back({ player_3d, player_3d->get_global_position() });
	}
	SceneTree *tree = p_terrain->get_tree();
	if (!tree) {
		return sources;
	}
	TypedArray<Node> animals = tree->get_nodes_in_group(farm_animals);
	for (int64_t i = 0; i < animals.size(); i++) {
		// Tested before each member, so with the player found at most seven animals are taken, in
		// group order. Members that are no Node3D use up no place.
		if (sources.size() >= size_t(MAX_TRAMPLE_SOURCES)) {
			break;
		}
		Object *member = animals[i];
		if (Node3D *animal = Object::cast_to<Node3D>(member)) {
			sources.push_back({ animal, animal->get_global_position() });
		}
	}
	return sources;
}

} // namespace

// Rain and snow are read first because the later blocks share them. With no sky both stay 0, while
// the sun direction in the materials keeps its last value.
void TerrainBuilder::update_materials() {
	// Made once: every frame writes these.
	static const StringName sun_dir("sun_dir");
	static const StringName trample_count("trample_count");
	static const StringName trample_pos("trample_pos");
	static const StringName trample_energy("trample_energy");
	static const StringName trample_weight("trample_weight");
	static const StringName snow_amount("snow_amount");
	static const StringName alpha("alpha");
	static const StringName freeze_amount("freeze_amount");
	static const StringName rain_amount("rain_amount");

	const SkyCycle *sky = keep_neighbour(sky_cycle, this, "SkyCycle", Lookup::SIBLING);
	float rain = 0.0f;
	float snow = 0.0f;
	if (sky) {
		rain = sky->rain_amount;
		snow = sky->snow_amount;
		for (const Ref<ShaderMaterial> &material : sun_dir_materials) {
			if (material.is_valid()) {
				material->set_shader_parameter(sun_dir, sky->sun_dir);
			}
		}
	}

	if (!trample_materials.empty()) {
		std::vector<TrampleSource> sources = gather_trample_sources(this);
		const float dt = float(get_process_delta_time());
		// Sized once rather than grown by each walker.
		PackedVector3Array pressed;
		PackedFloat32Array energies;
		PackedFloat32Array weights;
		pressed.resize(int64_t(sources.size()));
		energies.resize(int64_t(sources.size()));
		weights.resize(int64_t(sources.size()));
		Vector3 *pressed_at = pressed.ptrw();
		float *energy_at = energies.ptrw();
		float *weight_at = weights.ptrw();
		for (const TrampleSource &source : sources) {
			// State is kept by instance id, not by place in the list, since a walker's place can
			// shift when another joins or leaves.
			const uint64_t key = source.node->get_instance_id();
			auto found = trample_states.find(key);
			const bool known = found != trample_states.end();
			const float energy = known ? found->second.energy : 0.0f;
			const float weight = known ? found->second.weight : 1.0f;
			const CharacterBody3D *body = Object::cast_to<CharacterBody3D>(source.node);
			// Anything but a CharacterBody3D counts as standing, so it never reaches the two
			// airborne branches.
			const bool on_floor = body ? body->is_on_floor() : true;
			const LandingPress *landing = find_landing_press(source.node);
			Vector3 point = source.position;
			float new_energy;
			float new_weight;
			if (known && dt > 0.0f && on_floor) {
				// Weight eases to full and energy follows the horizontal speed, with 2.5 units a
				// second as full. At dt 0.05 the steps are 1.0 and 0.5, so a walker going from
				// rest to 2.5 has weight 1 at once and energy 0.5, then 0.75. The min keeps a long
				// frame from overshooting, and dt above 0 keeps the division valid.
				new_weight = weight + (1.0f - weight) * std::min(1.0f, 20.0f * dt);
				float dx = source.position.x - found->second.last_position.x;
				float dz = source.position.z - found->second.last_position.z;
				float speed = std::sqrt(dx * dx + dz * dz) / dt;
				float target = std::min(1.0f, speed / 2.5f);
				new_energy = energy + (target - energy) * std::min(1.0f, 10.0f * dt);
			} else if (on_floor) {
				// Reached with no earlier position to measure from, or with dt not above 0. A new
				// walker starts at weight 1 and energy 0, and both formulas keep that; with dt 0 a
				// known one keeps its values.
				new_weight = weight + (1.0f - weight) * std::clamp(20.0f * dt, 0.0f, 1.0f);
				new_energy = energy * (1.0f - std::clamp(10.0f * dt, 0.0f, 1.0f));
			} else if (landing && *landing->time_left > 0.0) {
				// A jump soon after a landing leaves the fading press where the feet came down.
				new_weight = std::min(1.0f, float(*landing->time_left / 0.4));
				new_energy = 0.5f * new_weight;
				point = *landing->position;
			} else {
				// In the air the grass springs back.
				new_weight = weight * (1.0f - std::clamp(14.0f * dt, 0.0f, 1.0f));
				// Shrinking by a share each frame would leave a long tail, so it is cut. At dt
				// 0.05 a full weight goes 0.3, 0.09, 0.027, 0.0081 and then 0.
				if (new_weight < 0.005f) {
					new_weight = 0.0f;
				}
				new_energy = energy * (1.0f - std::clamp(10.0f * dt, 0.0f, 1.0f));
			}
			TrampleState &state = trample_states[key];
			// The walker's own position, not the landing point, so the next speed is measured from
			// where it really was.
			state.last_position = source.position;
			state.energy = new_energy;
			state.weight = new_weight;
			*pressed_at++ = point;
			*energy_at++ = new_energy;
			*weight_at++ = new_weight;
		}
		const int64_t count = int64_t(sources.size());
		for (const Ref<ShaderMaterial> &material : trample_materials) {
			if (material.is_null()) {
				continue;
			}
			material->set_shader_parameter(trample_count, count);
			material->set_shader_parameter(trample_pos, pressed);
			material->set_shader_parameter(trample_energy, energies);
			material->set_shader_parameter(trample_weight, weights);
		}
	}

	if (mushroom_cap_material.is_valid() && mushroom_spot_material.is_valid()) {
		float glow = 0.0f;
		if (sky) {
			float night = sky->get_night_factor();
			// Squaring keeps dusk dim: night 0.5 gives 0.25 in dry weather. Rain and snow adding
			// up to 1 or more leave a quarter of that, 0.0625.
			glow = night * night * (1.0f - 0.75f * std::min(1.0f, rain + snow));
		}
		mushroom_cap_material->set_emission_energy_multiplier(0.25f * glow);
		mushroom_spot_material->set_emission_energy_multiplier(0.18f * glow);
		const bool motes = glow > 0.05f && rain < 0.3f && snow < 0.3f;
		for (CPUParticles3D *emitter : mushroom_motes) {
			if (emitter && emitter->is_emitting() != motes) {
				emitter->set_emitting(motes);
			}
		}
	}

	if (terrain_material.is_valid()) {
		terrain_material->set_shader_parameter(snow_amount, snow);
	}

	for (const SnowBlendEntry &entry : snow_blend_materials) {
		if (entry.material.is_null()) {
			continue;
		}
		// For a range of 0.2 to 0.6, snow 0.3 gives t 0.25 and v about 0.16. When start equals
		// end, snow above it gives infinity, which the min turns into 1, so the entry switches on
		// in one step.
		float t = (snow - entry.snow_start) / (entry.snow_end - entry.snow_start);
		float v = 0.0f;
		// Written so that an empty range (0 / 0) counts as not yet started rather than giving NaN.
		if (t >= 0.0f) {
			float c = std::min(t, 1.0f);
			v = c * c * (3.0f - 2.0f * c);
		}
		entry.material->set_shader_parameter(snow_amount, v);
		if (entry.drive_alpha) {
			entry.material->set_shader_parameter(alpha, v);
		}
	}

	if (stream_water_material.is_valid()) {
		stream_water_material->set_shader_parameter(freeze_amount, snow);
		stream_water_material->set_shader_parameter(rain_amount, rain);
		if (sky) {
			stream_water_material->set_shader_parameter(sun_dir, sky->sun_dir);
		}
	}

	if (stream_ice_body) {
		// The ice turns solid in one step at 0.2, though the water's freeze amount follows snow
		// gradually. Below that, layer 1 is cleared from both layer and mask, so bodies on it pass
		// through.
		const bool frozen = snow >= 0.2f;
		stream_ice_body->set_collision_layer_value(1, frozen);
		stream_ice_body->set_collision_mask_value(1, frozen);
	}
}

} // namespace godot
