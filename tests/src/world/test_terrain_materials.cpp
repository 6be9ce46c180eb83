/*
 * Calls TerrainBuilder::update_materials() by hand and checks what it writes into materials,
 * particles and the stream's ice body. One half of the tests sets time, rain and snow on a sky
 * node and reads the resulting shader parameters, mushroom glow and collision bits. The other half
 * follows the grass trampling: walkers are gathered from the player and the "farm_animals" group,
 * their weight and energy are eased from the values kept in trample_states, and the result goes
 * out as parallel arrays. Those tests usually prime an entry, step one frame so that there is a
 * frame time, and then update.
 */
#include "entities/player/player.h"
#include "test_support.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/cpu_particles3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace godot;

// A terrain that builds nothing (it joins the tree in editor mode) with its material lists filled by the
// test, beside an inert sky whose weather the test sets directly.
class TerrainMaterialsTest : public GameTest {
protected:
	TerrainBuilder *terrain_ = nullptr;
	// The terrain's list holds a reference to this same material, so whatever update_materials()
	// writes can be read back here.
	Ref<ShaderMaterial> grass_;

	void SetUp() override {
		GameTest::SetUp();
		terrain_ = add_idle<TerrainBuilder>("Terrain");
		grass_.instantiate();
		terrain_->trample_materials.push_back(grass_);
	}

	// The node name matters: the terrain finds its sky by the name "SkyCycle" and then checks its
	// class.
	SkyCycle *add_sky(float p_rain, float p_snow) {
		SkyCycle *sky = add_idle<SkyCycle>("SkyCycle");
		sky->rain_amount = p_rain;
		sky->snow_amount = p_snow;
		return sky;
	}

	// Group membership is what makes a node a walker. Animals take their slots in the arrays in
	// the order they were added, which the index checks below rely on.
	Node3D *add_animal(const Vector3 &p_position) {
		Node3D *animal = memnew(Node3D);
		animal->set_position(p_position);
		scene_root()->add_child(animal);
		animal->add_to_group("farm_animals");
		return animal;
	}

	// A player standing on a floor slab (is_on_floor true after one slide), or hanging in the air.
	Player *add_player(const Vector3 &p_position, bool p_on_floor) {
		Player *player = add_idle<Player>("Player");
		hold_still(player);
		player->set_position(p_position);
		add_person_capsule(player);
		if (p_on_floor) {
			StaticBody3D *floor = memnew(StaticBody3D);
			Ref<BoxShape3D> box;
			box.instantiate();
			box->set_size(Vector3(40, 1, 40));
			CollisionShape3D *floor_shape = memnew(CollisionShape3D);
			floor_shape->set_shape(box);
			floor->add_child(floor_shape);
			// The slab is 1 thick, so centring it half a unit lower puts its top exactly at the
			// player's origin.
			floor->set_position(Vector3(p_position.x, p_position.y - 0.5f, p_position.z));
			scene_root()->add_child(floor);
			// The physics server needs a step to take in the new floor before a slide can touch
			// it.
			tree_->step(1);
			// is_on_floor() changes only through move_and_slide(), so the player is pushed down
			// until it makes contact. The limit of ten turns a missed floor into a failed
			// expectation instead of an endless loop.
			for (int i = 0; i < 10 && !player->is_on_floor(); i++) {
				player->set_velocity(Vector3(0, -2, 0));
				player->move_and_slide();
			}
			EXPECT_TRUE(player->is_on_floor());
		}
		return player;
	}

	// Overwrites the walker's remembered state, so that the next update starts from known numbers.
	// Passing the node's current position as p_last means it stood still; any other position
	// counts as movement since the last frame.
	void prime(Node *p_node, const Vector3 &p_last, float p_energy, float p_weight) {
		TerrainBuilder::TrampleState state;
		state.last_position = p_last;
		state.energy = p_energy;
		state.weight = p_weight;
		terrain_->trample_states[p_node->get_instance_id()] = state;
	}

	// The lookup inserts a default entry when the node has none, so call this only for walkers
	// already primed or updated. Tests for a missing entry use count() on the map instead.
	const TerrainBuilder::TrampleState &state_of(Node *p_node) { return terrain_->trample_states[p_node->get_instance_id()]; }

	// One frame of p_dt seconds, then the terrain's update.
	void frame(double p_dt) {
		// The step comes first because it sets the process delta time that the update reads.
		tree_->step(1, p_dt);
		terrain_->update_materials();
	}

	int64_t count() const { return int64_t(grass_->get_shader_parameter("trample_count")); }
	// Index i in the position, energy and weight arrays refers to the same walker, and
	// trample_count gives how many there are.
	PackedVector3Array pressed() const { return grass_->get_shader_parameter("trample_pos"); }
	PackedFloat32Array energies() const { return grass_->get_shader_parameter("trample_energy"); }
	PackedFloat32Array weights() const { return grass_->get_shader_parameter("trample_weight"); }
};

TEST_F(TerrainMaterialsTest, TheSkysWeatherReachesEveryRegisteredMaterial) {
	SkyCycle *sky = add_sky(0.35f, 0.6f);
	sky->sun_dir = Vector3(0.1f, 0.9f, -0.42f);
	Ref<ShaderMaterial> leaves, reeds, ground, stream;
	leaves.instantiate();
	reeds.instantiate();
	ground.instantiate();
	stream.instantiate();
	// The null entry sits in the middle so that reeds shows the loop carries on past it.
	terrain_->sun_dir_materials = { leaves, Ref<ShaderMaterial>(), reeds };
	terrain_->terrain_material = ground;
	terrain_->stream_water_material = stream;
	terrain_->update_materials();

	EXPECT_EQ(terrain_->sky_cycle, sky);
	// The stream gets the sun direction too, although it is not in sun_dir_materials.
	for (const Ref<ShaderMaterial> &m : { leaves, reeds, stream }) {
		EXPECT_EQ(Vector3(m->get_shader_parameter("sun_dir")), Vector3(0.1f, 0.9f, -0.42f));
	}
	// One snow value feeds two parameters: the ground's snow cover and the stream's freezing.
	EXPECT_EQ(ground->get_shader_parameter("snow_amount"), Variant(0.6f));
	EXPECT_EQ(stream->get_shader_parameter("freeze_amount"), Variant(0.6f));
	EXPECT_EQ(stream->get_shader_parameter("rain_amount"), Variant(0.35f));

	// The sky is kept: later weather is read from it every frame.
	sky->snow_amount = 0.05f;
	sky->rain_amount = 1.0f;
	terrain_->update_materials();
	EXPECT_EQ(ground->get_shader_parameter("snow_amount"), Variant(0.05f));
	EXPECT_EQ(stream->get_shader_parameter("freeze_amount"), Variant(0.05f));
	EXPECT_EQ(stream->get_shader_parameter("rain_amount"), Variant(1.0f));
}

TEST_F(TerrainMaterialsTest, WithoutASkyTheWeatherIsCalmAndTheSkyIsLookedForAgain) {
	Ref<ShaderMaterial> leaves, stream;
	leaves.instantiate();
	stream.instantiate();
	Ref<StandardMaterial3D> cap, spot;
	cap.instantiate();
	spot.instantiate();
	// Starting from a glow of 3 makes the zero expected below proof of a write, not a leftover
	// default. The particles likewise emit by default and have to be turned off.
	cap->set_emission_energy_multiplier(3.0f);
	spot->set_emission_energy_multiplier(3.0f);
	terrain_->sun_dir_materials = { leaves };
	terrain_->stream_water_material = stream;
	terrain_->mushroom_cap_material = cap;
	terrain_->mushroom_spot_material = spot;
	CPUParticles3D *motes = memnew(CPUParticles3D);
	scene_root()->add_child(motes);
	terrain_->mushroom_motes = { motes };

	// A node of another class under the sky's name is no sky.
	Node3D *impostor = memnew(Node3D);
	impostor->set_name("SkyCycle");
	scene_root()->add_child(impostor);
	terrain_->update_materials();
	EXPECT_EQ(terrain_->sky_cycle, nullptr);
	// With no sky there is no direction to pass on, so sun_dir stays unset, whereas rain and
	// freezing are explicitly written as 0.
	EXPECT_EQ(leaves->get_shader_parameter("sun_dir").get_type(), Variant::NIL);
	EXPECT_EQ(stream->get_shader_parameter("sun_dir").get_type(), Variant::NIL);
	EXPECT_EQ(stream->get_shader_parameter("freeze_amount"), Variant(0.0f));
	EXPECT_EQ(stream->get_shader_parameter("rain_amount"), Variant(0.0f));
	EXPECT_EQ(cap->get_emission_energy_multiplier(), 0.0f);
	EXPECT_EQ(spot->get_emission_energy_multiplier(), 0.0f);
	EXPECT_FALSE(motes->is_emitting());
	EXPECT_EQ(count(), 0);

	// The impostor has to leave first: Godot renames a new sibling whose name is taken, and the
	// real sky would then not be found as "SkyCycle".
	scene_root()->remove_child(impostor);
	memdelete(impostor);
	SkyCycle *sky = add_sky(0.0f, 0.4f);
	terrain_->update_materials();
	EXPECT_EQ(terrain_->sky_cycle, sky);
	EXPECT_EQ(stream->get_shader_parameter("freeze_amount"), Variant(0.4f));
	EXPECT_EQ(Vector3(leaves->get_shader_parameter("sun_dir")), sky->sun_dir);
}

TEST_F(TerrainMaterialsTest, MushroomsGlowAtNightInDryWeather) {
	SkyCycle *sky = add_sky(0.0f, 0.0f);
	Ref<StandardMaterial3D> cap, spot;
	cap.instantiate();
	spot.instantiate();
	cap->set_emission_energy_multiplier(0.0f);
	spot->set_emission_energy_multiplier(0.0f);
	terrain_->mushroom_cap_material = cap;
	terrain_->mushroom_spot_material = spot;
	for (int i = 0; i < 3; i++) {
		CPUParticles3D *motes = memnew(CPUParticles3D);
		motes->set_emitting(false);
		scene_root()->add_child(motes);
		terrain_->mushroom_motes.push_back(motes);
	}
	// A null entry in the list must be tolerated; the checks below therefore index only the first
	// three.
	terrain_->mushroom_motes.push_back(nullptr);

	struct Case {
		float time_of_day;
		float rain;
		float snow;
		float glow; // negative: night² of the sky times the weather factor
		bool motes;
	};
	// Motes depend on both glow and weather. At rain 0.3 the glow is still 0.775, far above the
	// 0.05 the motes need, so it is the rain that stops them.
	const Case cases[] = {
		{ 0.0f, 0.0f, 0.0f, 1.0f, true }, // midnight, dry: full glow
		{ 0.0f, 0.5f, 0.5f, 0.25f, false }, // rain + snow 1: a quarter
		{ 0.0f, 1.0f, 1.0f, 0.25f, false }, // capped at a quarter
		{ 0.0f, 0.29f, 0.0f, 1.0f - 0.75f * 0.29f, true },
		{ 0.0f, 0.3f, 0.0f, 1.0f - 0.75f * 0.3f, false }, // motes stop at rain 0.3
		{ 0.0f, 0.0f, 0.3f, 1.0f - 0.75f * 0.3f, false }, // and at snow 0.3
		{ 0.0f, 0.1f, 0.15f, 1.0f - 0.75f * 0.25f, true },
		{ 0.5f, 0.0f, 0.0f, 0.0f, false }, // noon
		{ 0.2436f, 0.0f, 0.0f, -1.0f, false }, // dusk: a faint glow, too weak for motes
		{ 0.242f, 0.0f, 0.0f, -1.0f, true }, // a little darker: the motes come out
	};
	for (const Case &c : cases) {
		sky->time_of_day = c.time_of_day;
		sky->rain_amount = c.rain;
		sky->snow_amount = c.snow;
		terrain_->update_materials();
		float night = sky->get_night_factor();
		// Rain and snow are added and capped at 1 before dimming. With rain 0.1 and snow 0.15 at
		// midnight the factor is 1 - 0.75 * 0.25 = 0.8125, so the cap's emission is 0.25 * 0.8125
		// = 0.203.
		float glow = c.glow >= 0.0f ? c.glow : night * night * (1.0f - 0.75f * std::min(1.0f, c.rain + c.snow));
		std::string what = "time " + std::to_string(c.time_of_day) + " rain " + std::to_string(c.rain) + " snow " + std::to_string(c.snow);
		EXPECT_NEAR(cap->get_emission_energy_multiplier(), 0.25f * glow, 1e-5f) << what;
		EXPECT_NEAR(spot->get_emission_energy_multiplier(), 0.18f * glow, 1e-5f) << what;
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(terrain_->mushroom_motes[size_t(i)]->is_emitting(), c.motes) << what;
		}
	}
	// The dusk cases straddle the motes' threshold.
	sky->time_of_day = 0.2436f;
	// Checks the test's own data: if the sky's night curve changes, these lines show that the two
	// dusk times no longer lie on either side of 0.05.
	float faint = sky->get_night_factor();
	EXPECT_GT(faint * faint, 0.0f);
	EXPECT_LE(faint * faint, 0.05f);
	sky->time_of_day = 0.242f;
	float darker = sky->get_night_factor();
	EXPECT_GT(darker * darker, 0.05f);

	// Only with both materials present.
	terrain_->mushroom_spot_material.unref();
	// An emission of 7 is far from any computed glow, so finding it unchanged shows the cap was
	// not written at all.
	cap->set_emission_energy_multiplier(7.0f);
	terrain_->update_materials();
	EXPECT_EQ(cap->get_emission_energy_multiplier(), 7.0f);
}

TEST_F(TerrainMaterialsTest, SnowBlendEasesInOverEachEntrysRange) {
	SkyCycle *sky = add_sky(0.0f, 0.0f);
	Ref<ShaderMaterial> pine, fern, shut;
	pine.instantiate();
	fern.instantiate();
	shut.instantiate();
	// An entry holds the material, the snow amounts where its blend starts and ends, and whether
	// the blend is also written to "alpha".
	terrain_->snow_blend_materials.push_back({ pine, 0.2f, 0.6f, true });
	terrain_->snow_blend_materials.push_back({ Ref<ShaderMaterial>(), 0.0f, 1.0f, true });
	terrain_->snow_blend_materials.push_back({ fern, 0.5f, 0.9f, false });
	// An empty range switches at its start instead of producing NaN.
	terrain_->snow_blend_materials.push_back({ shut, 0.4f, 0.4f, false });

	// Smoothstep over the entry's range. For the pine at snow 0.3, t = (0.3 - 0.2) / 0.4 = 0.25,
	// and 0.0625 * (3 - 0.5) = 0.156. Clamping keeps the result at 0 below the range and 1 above
	// it.
	auto ease = [](float t) {
		if (t < 0.0f) {
			return 0.0f;
		}
		float c = std::min(t, 1.0f);
		return c * c * (3.0f - 2.0f * c);
	};
	struct Case {
		float snow;
		float pine;
		float fern;
		float shut;
	};
	// The row at 0.4 also pins down the empty range: exactly at its start the blend is still 0,
	// and it is 1 by the 0.7 row.
	const Case cases[] = {
		{ 0.0f, 0.0f, 0.0f, 0.0f },
		{ 0.19f, 0.0f, 0.0f, 0.0f }, // below both ranges
		{ 0.3f, ease(0.25f), 0.0f, 0.0f },
		{ 0.4f, 0.5f, 0.0f, 0.0f }, // the middle of the pine's range
		{ 0.7f, 1.0f, 0.5f, 1.0f }, // above the pine's range, the fern's middle
		{ 1.0f, 1.0f, 1.0f, 1.0f },
	};
	for (const Case &c : cases) {
		sky->snow_amount = c.snow;
		terrain_->update_materials();
		EXPECT_NEAR(float(pine->get_shader_parameter("snow_amount")), c.pine, 1e-5f) << c.snow;
		EXPECT_NEAR(float(pine->get_shader_parameter("alpha")), c.pine, 1e-5f) << c.snow;
		EXPECT_NEAR(float(fern->get_shader_parameter("snow_amount")), c.fern, 1e-5f) << c.snow;
		// The fern's flag is false, so its alpha parameter must stay unset, not merely 0.
		EXPECT_EQ(fern->get_shader_parameter("alpha").get_type(), Variant::NIL) << c.snow;
		EXPECT_NEAR(float(shut->get_shader_parameter("snow_amount")), c.shut, 1e-5f) << c.snow;
	}
}

TEST_F(TerrainMaterialsTest, StreamIceIsSolidFromSnowPointTwo) {
	SkyCycle *sky = add_sky(0.0f, 0.0f);
	StaticBody3D *ice = memnew(StaticBody3D);
	// Layer and mask start with other bits set, to show that only the lowest bit is switched and
	// the rest survive.
	ice->set_collision_layer(0b1000);
	ice->set_collision_mask(0b0100);
	scene_root()->add_child(ice);
	terrain_->stream_ice_body = ice;
	struct Case {
		float snow;
		bool solid;
	};
	// The last case drops back from full snow to just under 0.2, so the solid bit has to be
	// cleared again as well as set.
	for (const Case &c : { Case{ 0.0f, false }, Case{ 0.19f, false }, Case{ 0.2f, true }, Case{ 1.0f, true }, Case{ 0.1999f, false } }) {
		sky->snow_amount = c.snow;
		terrain_->update_materials();
		EXPECT_EQ(ice->get_collision_layer(), c.solid ? 0b1001u : 0b1000u) << c.snow;
		EXPECT_EQ(ice->get_collision_mask(), c.solid ? 0b0101u : 0b0100u) << c.snow;
	}
}

TEST_F(TerrainMaterialsTest, StandingStillTheGrassSettlesUnderTheWalker) {
	Node3D *goat = add_animal(Vector3(4, 0.2f, -3));
	struct Case {
		double dt;
		float energy;
		float weight;
	};
	// Weight eases toward 1 at rate 20 and energy toward 0 at rate 10, with the share per frame
	// capped at 1. At 1/60 s, weight goes 0.4 to 0.6 and energy 0.8 to 0.667. At 0.08 s the weight
	// share would be 1.6 and is capped, while energy still keeps a fifth; at 0.25 s both arrive at
	// once.
	const Case cases[] = { { 1.0 / 60.0, 0.8f, 0.4f }, { 1.0 / 30.0, 0.8f, 0.4f }, { 0.08, 0.5f, 0.0f }, { 0.25, 0.9f, 0.2f } };
	for (const Case &c : cases) {
		prime(goat, goat->get_global_position(), c.energy, c.weight);
		frame(c.dt);
		float dt = float(c.dt);
		float weight = c.weight + (1.0f - c.weight) * std::min(1.0f, 20.0f * dt);
		float energy = c.energy + (0.0f - c.energy) * std::min(1.0f, 10.0f * dt);
		ASSERT_EQ(count(), 1) << c.dt;
		EXPECT_NEAR(weights()[0], weight, 1e-6f) << c.dt;
		EXPECT_NEAR(energies()[0], energy, 1e-6f) << c.dt;
		EXPECT_EQ(pressed()[0], Vector3(4, 0.2f, -3)) << c.dt;
		// The stored state must equal what was sent to the shader, because the next frame eases on
		// from it.
		EXPECT_EQ(state_of(goat).weight, weights()[0]) << c.dt;
		EXPECT_EQ(state_of(goat).energy, energies()[0]) << c.dt;
	}
}

TEST_F(TerrainMaterialsTest, WalkingDrivesTheEnergyTowardItsSpeed) {
	struct Case {
		Vector3 step; // per frame at 60 frames a second
		float target;
	};
	// The targets match horizontal speed divided by 2.5 and capped at 1: 1.5 m/s gives 0.6, and 3
	// m/s would give 1.2 and is held at 1.
	const Case cases[] = {
		{ Vector3(0.05f, 0, 0), 1.0f }, // 3 m/s
		{ Vector3(0.03f, 0, 0.04f), 1.0f }, // 3 m/s diagonally
		{ Vector3(0.0125f, 0, 0), 0.3f }, // 0.75 m/s
		{ Vector3(0.025f, 0, 0.0f), 0.6f }, // 1.5 m/s
		{ Vector3(0, 0.5f, 0), 0.0f }, // climbing does not count
	};
	for (const Case &c : cases) {
		Node3D *sheep = add_animal(Vector3(-2, 0, 5));
		prime(sheep, sheep->get_global_position(), 0.2f, 1.0f);
		float energy = 0.2f;
		for (int i = 0; i < 4; i++) {
			// The move comes before the frame, so the update sees it as the distance covered since
			// last_position.
			sheep->set_position(sheep->get_position() + c.step);
			frame(1.0 / 60.0);
			// Each frame closes a sixth of the gap: with target 1 the energy goes from 0.2 to
			// 0.333 in the first frame.
			energy = energy + (c.target - energy) * std::min(1.0f, 10.0f / 60.0f);
			ASSERT_EQ(count(), 1);
			EXPECT_NEAR(energies()[0], energy, 2e-3f) << c.step.x << ", " << c.step.y << ", " << c.step.z << " frame " << i;
			EXPECT_EQ(state_of(sheep).last_position, sheep->get_global_position());
		}
		// The sheep is removed so that the next case again has a single walker in slot 0.
		scene_root()->remove_child(sheep);
		memdelete(sheep);
	}
}

TEST_F(TerrainMaterialsTest, AWalkerSeenForTheFirstTimeOrWithoutFrameTimeDoesNotJump) {
	Node3D *duck = add_animal(Vector3(1, 0, 1));
	// No frame has run yet, so there is no frame time: the weight and energy hold whatever moved.
	ASSERT_EQ(terrain_->get_process_delta_time(), 0.0);
	// The remembered position is far away on purpose: with a frame time of zero, that distance
	// must not become a speed. The position is still brought up to date, so the jump is not
	// counted in the next frame either.
	prime(duck, Vector3(-30, 0, 40), 0.3f, 0.6f);
	terrain_->update_materials();
	EXPECT_FLOAT_EQ(energies()[0], 0.3f);
	EXPECT_FLOAT_EQ(weights()[0], 0.6f);
	EXPECT_EQ(state_of(duck).last_position, Vector3(1, 0, 1));

	// The first frame a walker is seen on the ground: full weight, no energy.
	Node3D *hen = add_animal(Vector3(7, 0, 7));
	frame(1.0 / 60.0);
	ASSERT_EQ(count(), 2);
	// The hen has no entry yet, so there is nothing to ease from; it starts fully pressed instead
	// of growing in from 0.
	EXPECT_EQ(weights()[1], 1.0f);
	EXPECT_EQ(energies()[1], 0.0f);
	EXPECT_EQ(state_of(hen).last_position, Vector3(7, 0, 7));
}

TEST_F(TerrainMaterialsTest, InTheAirTheGrassSpringsBack) {
	Player *player = add_player(Vector3(3, 2, 3), false);
	ASSERT_FALSE(player->is_on_floor());
	prime(player, player->get_global_position(), 0.6f, 1.0f);
	float weight = 1.0f;
	float energy = 0.6f;
	int snapped_at = -1;
	for (int i = 1; i <= 22; i++) {
		frame(1.0 / 60.0);
		// In the air both values decay toward 0, weight at rate 14 and energy at rate 10. Weight
		// alone is cut to exactly 0 once it falls below 0.005, since a pure decay would never get
		// there.
		weight = weight * (1.0f - 14.0f / 60.0f);
		energy = energy * (1.0f - 10.0f / 60.0f);
		if (weight < 0.005f) {
			weight = 0.0f;
		}
		EXPECT_NEAR(weights()[0], weight, 1e-5f) << "frame " << i;
		EXPECT_NEAR(energies()[0], energy, 1e-5f) << "frame " << i;
		if (snapped_at < 0 && weights()[0] == 0.0f) {
			snapped_at = i;
		}
	}
	// 0.7667^19 is still above 0.005; the 20th frame would leave 0.0049 and snaps to 0.
	EXPECT_EQ(snapped_at, 20);

	// A long frame empties it at once.
	prime(player, player->get_global_position(), 0.6f, 1.0f);
	// At 0.1 s the weight's share would be 1.4; the cap at 1 keeps the weight from turning
	// negative.
	frame(0.1);
	EXPECT_EQ(weights()[0], 0.0f);
	EXPECT_FLOAT_EQ(energies()[0], 0.0f);
}

TEST_F(TerrainMaterialsTest, AJumpSoonAfterALandingLeavesAFadingPressAtTheLandingPoint) {
	Player *player = add_player(Vector3(10, 1.5f, -4), false);
	// The landing point differs from the player's position on all three axes, so the checks can
	// tell which one was used.
	player->landing_position = Vector3(9.2f, 0.3f, -4.4f);
	struct Case {
		double time_left;
		float weight;
	};
	// The weight is the time left divided by 0.4, capped at 1, so 0.3 s gives 0.75 and 0.55 s
	// still gives 1. Energy is half of that weight.
	for (const Case &c : { Case{ 0.4, 1.0f }, Case{ 0.3, 0.75f }, Case{ 0.1, 0.25f }, Case{ 0.55, 1.0f } }) {
		// The primed 0.9 and 0.1 match none of the expected results, which shows that the landing
		// press replaces the eased values.
		prime(player, Vector3(), 0.9f, 0.1f);
		player->landing_trample_time = c.time_left;
		frame(1.0 / 60.0);
		ASSERT_EQ(count(), 1);
		EXPECT_NEAR(weights()[0], c.weight, 1e-6f) << c.time_left;
		EXPECT_NEAR(energies()[0], 0.5f * c.weight, 1e-6f) << c.time_left;
		EXPECT_EQ(pressed()[0], Vector3(9.2f, 0.3f, -4.4f)) << c.time_left;
		EXPECT_EQ(state_of(player).last_position, Vector3(10, 1.5f, -4)) << "the entry keeps the player's own position";
	}
	// Once the time has run out the press decays like any jump, at the player.
	player->landing_trample_time = 0.0;
	prime(player, Vector3(), 0.9f, 0.5f);
	frame(1.0 / 60.0);
	// Ordinary decay again: 0.5 * (1 - 0.2333) = 0.383.
	EXPECT_NEAR(weights()[0], 0.5f * (1.0f - 14.0f / 60.0f), 1e-6f);
	EXPECT_EQ(pressed()[0], Vector3(10, 1.5f, -4));
}

TEST_F(TerrainMaterialsTest, APlayerOnTheFloorPressesWhereItStands) {
	Player *player = add_player(Vector3(-6, 0, 2), true);
	// A landing press is still running, at a point far away. On the floor it must be ignored:
	// weight eases from 0.5 to 0.667 as for any standing walker, at the player's own position.
	player->landing_position = Vector3(50, 0, 50);
	player->landing_trample_time = 0.35;
	prime(player, player->get_global_position(), 0.4f, 0.5f);
	frame(1.0 / 60.0);
	ASSERT_EQ(count(), 1);
	EXPECT_NEAR(weights()[0], 0.5f + 0.5f * (20.0f / 60.0f), 1e-5f);
	EXPECT_NEAR(energies()[0], 0.4f * (1.0f - 10.0f / 60.0f), 1e-3f);
	EXPECT_NEAR(pressed()[0].x, -6.0f, 1e-3f);
	EXPECT_NEAR(pressed()[0].z, 2.0f, 1e-3f);
}

TEST_F(TerrainMaterialsTest, AtMostEightWalkersThePlayerFirst) {
	// A member that is no 3D node is passed over.
	Node *keeper = memnew(Node);
	scene_root()->add_child(keeper);
	keeper->add_to_group("farm_animals");
	std::vector<Node3D *> animals;
	for (int i = 0; i < 9; i++) {
		animals.push_back(add_animal(Vector3(float(i), 0, 20)));
	}
	// The plain node joined the group before the animals, so if it took a slot every position
	// below would be shifted by one.
	frame(1.0 / 60.0);
	ASSERT_EQ(count(), 8);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(pressed()[i], Vector3(float(i), 0, 20)) << i;
	}
	EXPECT_EQ(energies().size(), 8);
	EXPECT_EQ(weights().size(), 8);
	// A walker beyond the limit of eight is not even given an entry.
	EXPECT_EQ(terrain_->trample_states.count(animals[8]->get_instance_id()), 0u);

	// The player, found below the terrain's parent when it is not a direct sibling, comes first.
	Node3D *world = memnew(Node3D);
	world->set_name("World");
	scene_root()->add_child(world);
	Player *player = add_idle<Player>("Player", world);
	hold_still(player);
	player->set_position(Vector3(-1, 5, -1));
	frame(1.0 / 60.0);
	// The player takes slot 0 and the limit stays at eight, so the animals move up by one and only
	// the first seven fit.
	ASSERT_EQ(count(), 8);
	EXPECT_EQ(pressed()[0], Vector3(-1, 5, -1));
	for (int i = 1; i < 8; i++) {
		EXPECT_EQ(pressed()[i], Vector3(float(i - 1), 0, 20)) << i;
	}
	// The animal left out keeps its entry from the frame before.
	EXPECT_EQ(terrain_->trample_states.count(animals[7]->get_instance_id()), 1u);
}

TEST_F(TerrainMaterialsTest, APlayerNamedNodeCountsOnlyAsA3DNode) {
	Node *not_spatial = memnew(Node);
	not_spatial->set_name("Player");
	scene_root()->add_child(not_spatial);
	add_animal(Vector3(2, 0, 2));
	frame(1.0 / 60.0);
	// The plain node named "Player" takes no slot, which leaves the animal alone in slot 0.
	ASSERT_EQ(count(), 1);
	EXPECT_EQ(pressed()[0], Vector3(2, 0, 2));
}

TEST_F(TerrainMaterialsTest, WithoutAParentTheGrassGetsNoWalkers) {
	// This terrain has no parent, so it has no surroundings to search for walkers, even though an
	// animal stands in the scene. Being outside the tree, it also has to be freed by hand.
	TerrainBuilder *loose = memnew(TerrainBuilder);
	Ref<ShaderMaterial> grass;
	grass.instantiate();
	// A stale count of 5 shows that the update actively clears the trampling; otherwise the grass
	// would keep the old presses.
	grass->set_shader_parameter("trample_count", 5);
	loose->trample_materials = { Ref<ShaderMaterial>(), grass };
	add_animal(Vector3(0, 0, 0));
	loose->update_materials();
	EXPECT_EQ(grass->get_shader_parameter("trample_count"), Variant(int64_t(0)));
	EXPECT_EQ(PackedVector3Array(grass->get_shader_parameter("trample_pos")).size(), 0);
	EXPECT_EQ(PackedFloat32Array(grass->get_shader_parameter("trample_energy")).size(), 0);
	EXPECT_EQ(PackedFloat32Array(grass->get_shader_parameter("trample_weight")).size(), 0);
	EXPECT_TRUE(loose->trample_states.empty());
	memdelete(loose);
}
