#include "entities/dandelion_field.h"
#include "entities/leaf_drift.h"
#include "entities/morning_glory.h"
#include "entities/player.h"
#include "props/ship_quest.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>

#include <cmath>

using namespace godot;

class LivingPlantsTest : public WildlifeTest {
protected:
	template <class T>
	T *add_plant(const char *p_name) {
		T *node = memnew(T);
		node->set_name(p_name);
		scene_root()->add_child(node);
		return node;
	}
	// A body that moves at p_speed m/s along x wherever the test puts it.
	CharacterBody3D *add_runner(const Vector3 &p_at, float p_speed) {
		CharacterBody3D *runner = memnew(CharacterBody3D);
		runner->set_name("Player");
		runner->set_position(p_at);
		runner->set_velocity(Vector3(p_speed, 0, 0));
		scene_root()->add_child(runner);
		return runner;
	}
};

TEST_F(LivingPlantsTest, DandelionsGrowOnDryGroundAndBlowAwayUnderFoot) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_sky();
	DandelionField *field = add_plant<DandelionField>("DandelionField");
	ASSERT_EQ(field->get_plant_count(), 18);
	for (const DandelionField::Plant &plant : field->plants) {
		const Vector3 &at = plant.base_position;
		EXPECT_GE(at.y - terrain->water_level, 0.05f);
		EXPECT_EQ(at.y, terrain->height_at(at.x, at.z));
	}
	const DandelionField::Plant &first = field->plants[0];
	EXPECT_NEAR(first.base_position.x, 2.361f, 1e-3f);
	EXPECT_NEAR(first.base_position.z, -18.526f, 1e-3f);
	EXPECT_NEAR(first.node.get()->get_rotation().y, 3.44f, 1e-4f);
	const Ref<ShaderMaterial> head = Ref<SphereMesh>(first.puff.get()->get_mesh())->get_material();
	EXPECT_EQ(Color(head->get_shader_parameter("albedo")), Color(0.97f, 0.97f, 0.92f));
	EXPECT_EQ(clip_length(field->puff_sound), 6174);
	step(1);
	EXPECT_TRUE(field->get_ambient_enabled());
	EXPECT_EQ(field->get_bare_count(), 0);
}

TEST_F(LivingPlantsTest, AKickNeedsSpeedReachAndFairWeather) {
	add_sky();
	Player *walker = memnew(Player);
	walker->set_name("Player");
	scene_root()->add_child(walker);
	hold_still(walker);
	DandelionField *field = add_plant<DandelionField>("DandelionField");
	ASSERT_GT(field->get_plant_count(), 0);
	// Without a terrain the plants stand at y 0; find one with no neighbour within reach.
	const Vector3 base = field->plants[0].base_position;
	const struct {
		const char *name;
		Vector3 offset;
		float speed;
		float time, rain;
		bool kicked;
	} cases[] = {
		{ "standing still", Vector3(0.3f, 0, 0), 0.0f, 0.5f, 0.0f, false },
		{ "speed 0.35", Vector3(0.3f, 0, 0), 0.35f, 0.5f, 0.0f, false },
		{ "too far", Vector3(0.86f, 0, 0), 2.0f, 0.5f, 0.0f, false },
		{ "too high", Vector3(0.3f, 1.21f, 0), 2.0f, 0.5f, 0.0f, false },
		{ "at night", Vector3(0.3f, 0, 0), 2.0f, 0.0f, 0.0f, false },
		{ "in the rain", Vector3(0.3f, 0, 0), 2.0f, 0.5f, 0.4f, false },
		{ "walking through", Vector3(0.3f, 0, 0), 2.0f, 0.5f, 0.0f, true },
	};
	for (const auto &row : cases) {
		walker->set_global_position(base + row.offset);
		walker->set_velocity(Vector3(row.speed, 0, 0));
		sky->time_of_day = row.time;
		sky->rain_amount = row.rain;
		step(1);
		EXPECT_EQ(field->plants[0].bare, row.kicked) << row.name;
	}
	EXPECT_GE(field->plants[0].regrow_timer, 11.9f);
	EXPECT_LT(field->plants[0].regrow_timer, 14.99f);
	EXPECT_FALSE(field->plants[0].puff.get()->is_visible());
	EXPECT_TRUE(field->puff_voice->is_playing());

	walker->set_global_position(Vector3(0, -50, 0));
	step(15 * 60);
	EXPECT_FALSE(field->plants[0].bare);
	EXPECT_TRUE(field->plants[0].puff.get()->is_visible());
	EXPECT_EQ(field->plants[0].fullness, 1.0f);
}

TEST_F(LivingPlantsTest, LeafPictureHasItsBladeStalkAndClearCorners) {
	const Ref<Image> leaf = LeafDrift::make_leaf_image();
	ASSERT_EQ(leaf->get_width(), 128);
	const Color middle = leaf->get_pixel(64, 64);
	EXPECT_NEAR(middle.r, 0.614f, 0.004f);
	EXPECT_EQ(middle.a, 1.0f);
	// The stalk, in 8-bit channels.
	const Color stalk = leaf->get_pixel(64, 120);
	EXPECT_NEAR(stalk.r, 0.62f, 0.003f);
	EXPECT_EQ(stalk.a, 1.0f);
	EXPECT_EQ(leaf->get_pixel(64, 126).a, 0.0f);
	EXPECT_EQ(leaf->get_pixel(0, 64).a, 0.0f);

	const Ref<AudioStreamWAV> rustle = LeafDrift::make_rustle();
	ASSERT_EQ(clip_length(rustle), 7717);
	int peak = 0;
	for (int64_t i = 0; i < 7717; i++) {
		peak = std::max(peak, std::abs(static_cast<int>(clip_sample_at(rustle, i))));
	}
	EXPECT_EQ(peak, 23040);
}

TEST_F(LivingPlantsTest, LeavesFallAroundThePlayerAndPilesBurstUnderARunner) {
	add_sky();
	CharacterBody3D *runner = add_runner(Vector3(30, 0, 30), 1.2f);
	LeafDrift *drift = add_plant<LeafDrift>("LeafDrift");
	EXPECT_EQ(drift->get_leaf_amount(), 160);
	EXPECT_EQ(drift->pile_multimesh->get_instance_count(), 66);
	step(1);
	EXPECT_TRUE(drift->get_emitting());
	EXPECT_TRUE(drift->falling_leaves->get_global_position().is_equal_approx(Vector3(30, 5, 30)));

	// 1.2 m/s kicks, at any height above the pile, but only within 0.95 m.
	const Vector3 pile = drift->pile_centres[0];
	runner->set_global_position(pile + Vector3(0.96f, 3, 0));
	step(1);
	EXPECT_EQ(drift->get_kick_count(), 0);
	runner->set_global_position(pile + Vector3(0.9f, 3, 0));
	step(1);
	EXPECT_EQ(drift->get_kick_count(), 1);
	EXPECT_NEAR(drift->rustle_voice->get_pitch_scale(), 1.032f, 1e-5f);
	step(60);
	EXPECT_EQ(drift->get_kick_count(), 1);
	// Running on the spot through the pile kicks it once per 1.8 s.
	step(9 * 60);
	EXPECT_EQ(drift->get_kick_count(), 6);

	// Standing still never kicks.
	runner->set_velocity(Vector3());
	step(240);
	EXPECT_EQ(drift->get_kick_count(), 6);
}

TEST_F(LivingPlantsTest, RainSnowAndTheShipsDepartureChangeTheLeaves) {
	add_sky();
	add_runner(Vector3(30, 0, 30), 0.0f);
	ShipQuest *quest = add_idle<ShipQuest>("ShipQuest");
	LeafDrift *drift = add_plant<LeafDrift>("LeafDrift");
	step(1);
	EXPECT_TRUE(drift->get_emitting());
	quest->departing = true;
	step(1);
	EXPECT_FALSE(drift->get_emitting());
	quest->departing = false;

	sky->rain_amount = 1.0f;
	step(300);
	EXPECT_EQ(drift->get_wet_level(), 1.0f);
	EXPECT_TRUE(drift->pile_material->get_albedo().is_equal_approx(Color(0.58f, 0.56f, 0.52f, 1)));

	sky->snow_amount = 0.35f;
	step(300);
	EXPECT_FLOAT_EQ(drift->get_snow_cover(), 0.35f);
	EXPECT_FALSE(drift->get_emitting());
	EXPECT_FALSE(drift->get_piles_hidden());
	sky->snow_amount = 0.56f;
	step(300);
	EXPECT_TRUE(drift->get_piles_hidden());
	EXPECT_FALSE(drift->leaf_piles->is_visible());
}

TEST_F(LivingPlantsTest, MorningGloryOpensInTheMorningWithDewAndBees) {
	add_sky();
	MorningGlory *vine = memnew(MorningGlory);
	vine->set_name("MorningGlory");
	vine->set_rotation(Vector3(0, 1.0f, 0));
	scene_root()->add_child(vine);
	EXPECT_TRUE(vine->get_rotation().is_equal_approx(Vector3(0, -0.7854f, 0)));
	EXPECT_EQ(vine->stems_multimesh->get_instance_count(), 15);
	EXPECT_EQ(vine->leaves_multimesh->get_instance_count(), 30);

	const struct {
		float time;
		float opening, dew;
	} targets[] = {
		{ 0.22f, 0.0f, 0.0f },
		{ 0.56f, 0.0f, 0.0f },
		{ 0.23f, -1.0f, 0.0f },
		{ 0.37f, -1.0f, 0.0f },
		{ 0.39f, 1.0f, 0.0f },
		{ 0.30f, -1.0f, 1.0f },
	};
	for (const auto &row : targets) {
		sky->time_of_day = row.time;
		if (row.opening >= 0.0f) {
			EXPECT_NEAR(MorningGlory::opening_target(sky), row.opening, 1e-4f) << row.time;
		}
		EXPECT_NEAR(MorningGlory::dew_target(sky), row.dew, 1e-4f) << row.time;
	}
	sky->rain_amount = 1.0f;
	sky->time_of_day = 0.39f;
	EXPECT_NEAR(MorningGlory::opening_target(sky), 0.15f, 1e-4f);
	EXPECT_EQ(MorningGlory::dew_target(sky), 0.0f);
	sky->rain_amount = 0.0f;

	step(1);
	EXPECT_NEAR(vine->get_flower_open(), 0.55f / 60.0f, 1e-5f);
	step(59);
	EXPECT_NEAR(vine->get_flower_open(), 0.55f, 1e-3f);
	EXPECT_EQ(vine->get_open_flowers(), 6);
	EXPECT_EQ(vine->get_bees_visible(), 2);
	step(60);
	EXPECT_EQ(vine->get_flower_open(), 1.0f);
	sky->rain_amount = 0.25f;
	step(1);
	EXPECT_EQ(vine->get_bees_visible(), 0);
	EXPECT_EQ(vine->get_open_flowers(), 6);

	sky->rain_amount = 0.0f;
	sky->time_of_day = 0.30f;
	step(180);
	EXPECT_EQ(vine->get_dew_visible(), 6);
}
