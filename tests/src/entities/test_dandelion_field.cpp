/*
 * Plants a dandelion field and checks where the plants stand, when a passing player blows the
 * puffs away and that they grow back. The first test adds a terrain and a sky before the field,
 * since the plants take their heights from the ground. The second leaves the terrain out and
 * places a player by hand, one row of conditions per frame.
 */
#include "entities/dandelion_field.h"
#include "entities/living_plants_fixture.h"
#include "entities/player/player.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

#include <godot_cpp/classes/shader_material.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>

using namespace godot;

TEST_F(LivingPlantsTest, DandelionsGrowOnDryGroundAndBlowAwayUnderFoot) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	add_sky();
	DandelionField *field = add_plant<DandelionField>("DandelionField");
	ASSERT_EQ(field->get_plant_count(), 18);
	for (const DandelionField::Plant &plant : field->plants) {
		const Vector3 &at = plant.base_position;
		// Dry means at least 0.05 m above the water. The height is the terrain's own value with no
		// offset, hence the exact comparison.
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
	// Each refused row spoils one condition of the last: speed, reach, height, daylight or dry
	// weather. The row that kicks must stay last, because a bare plant takes about 12 s or more to
	// regrow and would still be bare in the rows after it.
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

	// The walker keeps its speed of 2.0, so moving it out of reach is what prevents another kick.
	// 15 s then outlast the longest regrowth, 14.99 s.
	walker->set_global_position(Vector3(0, -50, 0));
	step(15 * 60);
	EXPECT_FALSE(field->plants[0].bare);
	EXPECT_TRUE(field->plants[0].puff.get()->is_visible());
	EXPECT_EQ(field->plants[0].fullness, 1.0f);
}
