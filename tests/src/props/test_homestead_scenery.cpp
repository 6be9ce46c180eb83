// Where the main scene hangs and stands the homestead's weather scenery.

#include "props/homestead_scenery_fixture.h"
#include "props/rain_chain.h"
#include "props/rain_gear.h"
#include "props/reading_corner.h"
#include "props/umbrella_stand.h"
#include "props/weather_station.h"
#include "wildlife_test_support.h"
#include "world/terrain_builder.h"

using namespace godot;

// ---- Main scene --------------------------------------------------------------------------------------

TEST_F(HomesteadSceneryTest, TheMainSceneHangsTheChainFromTheLeanToAndStandsTheRestOnTheGround) {
	TerrainBuilder *terrain = add_idle<TerrainBuilder>("Terrain");
	const ScenePlacement chain = main_scene_placement<RainChain>("RainChain");
	ASSERT_TRUE(chain.found);
	// The basin (0.1 m tall, its centre 2.55 m down) rests on the ground under the lean-to.
	EXPECT_NEAR(chain.position.y - 2.6f, terrain->height_at(chain.position.x, chain.position.z), 0.005f);
	const ScenePlacement homestead = main_scene_placement<Node3D>("Homestead");
	ASSERT_TRUE(homestead.found);
	const Vector3 local = chain.position - homestead.position;
	// Hung from the lean-to's front beam (local x 7.3, its bottom 2.6 m up), between the lean-to's posts
	// (local z -3.25 and 0.45) and clear of the woodpile under it (to local z -2.3) by the basin's radius.
	EXPECT_NEAR(local.x, 7.3f, 0.01f);
	EXPECT_NEAR(local.y, 2.6f, 0.005f);
	EXPECT_GT(local.z - 0.26f, -2.3f);
	EXPECT_LT(local.z + 0.26f, 0.45f);

	const struct {
		const char *name;
		ScenePlacement placed;
	} ground[] = {
		{ "RainGear", main_scene_placement<RainGear>("RainGear") },
		{ "ReadingCorner", main_scene_placement<ReadingCorner>("ReadingCorner") },
		{ "WeatherStation", main_scene_placement<WeatherStation>("WeatherStation") },
		{ "UmbrellaStand", main_scene_placement<UmbrellaStand>("UmbrellaStand") },
	};
	for (const auto &row : ground) {
		ASSERT_TRUE(row.placed.found) << row.name;
		const Vector3 at = row.placed.position;
		EXPECT_NEAR(at.y, terrain->height_at(at.x, at.z), 0.005f) << row.name;
		EXPECT_FALSE(terrain->is_in_lake(at.x, at.z, 1.0f)) << row.name;
		EXPECT_GT(at.y, terrain->water_level + 0.25f) << row.name;
		// East of the homestead, apart from each other.
		EXPECT_GE(at.x, 24.0f) << row.name;
		EXPECT_LE(at.x, 30.0f) << row.name;
		EXPECT_GE(at.z, 20.0f) << row.name;
		EXPECT_LE(at.z, 30.0f) << row.name;
		for (const auto &other : ground) {
			if (&other != &row) {
				EXPECT_GT(at.distance_to(other.placed.position), 1.8f) << row.name << " " << other.name;
			}
		}
	}
}
