#include "test_support.h"
#include "world/height_memo.h"
#include "world/ice_surface.h"
#include "world/sky_cycle.h"
#include "world/terrain_builder.h"
#include "world/terrain_depth.h"

#include <godot_cpp/core/class_db.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

using namespace godot;

class TerrainQueriesTest : public GameTest {
protected:
	TerrainBuilder *terrain = nullptr;

	void SetUp() override {
		GameTest::SetUp();
		// Not added to the tree: the height field answers from construction on.
		terrain = memnew(TerrainBuilder);
	}
	void TearDown() override {
		if (terrain && !terrain->is_inside_tree()) {
			memdelete(terrain);
		}
		GameTest::TearDown();
	}
};

TEST_F(TerrainQueriesTest, LandmarkHeights) {
	struct Case {
		float x, z, height;
	};
	const Case cases[] = {
		{ 60.0f, -40.0f, 0.1f }, // middle of the soccer rectangle
		{ 82.0f, -55.0f, 0.1f }, // just inside its flat part
		{ 38.5f, -24.0f, 0.1f },
		{ 0.0f, -28.0f, 0.06f }, // spawn pad
		{ -21.0f, 26.0f, -0.26f }, // lake bridge landings
		{ 9.0f, 26.0f, -0.26f },
		{ 16.0f, 56.0f, -5.2f }, // home lake lobe
		{ 100.0f, 100.0f, 29.3f }, // top of the waterfall, on the stream's centre line
		{ 92.0f, 92.0f, 1.825f }, // plunge pool centre
	};
	for (const Case &c : cases) {
		EXPECT_NEAR(terrain->height_at(c.x, c.z), c.height, 1e-4f) << c.x << ", " << c.z;
	}
}

TEST_F(TerrainQueriesTest, HeightsAreBitStableAndTheBoundQueryAgrees) {
	const float points[][2] = { { 0, 0 }, { 116, 116 }, { -200, 150 }, { 33.3f, -71.7f }, { -150, -12 }, { 223.9f, -223.9f } };
	for (const auto &p : points) {
		float a = terrain->height_at(p[0], p[1]);
		float b = terrain->height_at(p[0], p[1]);
		EXPECT_EQ(std::memcmp(&a, &b, sizeof(float)), 0);
		EXPECT_EQ(terrain->get_terrain_height(p[0], p[1]), a);
		EXPECT_EQ(float(terrain->call("get_terrain_height", p[0], p[1])), a);
		EXPECT_EQ(terrain->water_depth_at(p[0], p[1]), terrain->get_water_level() - a);
	}
	EXPECT_FLOAT_EQ(terrain->get_water_level(), -0.55f);
}

// The depth test skips most of the height field over the home lake, from its flat bed and from the
// lowland's highest ground towards its shores; everywhere, for the fish's depth and for depths at the edge
// of what the bed gives, it must answer as the full height does. A water high above the mountain and a
// map small enough for its rim to reach the lake find a bound taken where the mountain or the rim adds to it.
TEST_F(TerrainQueriesTest, DepthTestAnswersAsTheHeightFieldDoes) {
	struct Case {
		float water_level;
		float depth;
		float terrain_size;
	};
	// The fish's shallow limit, none, just inside and just past the bed's own depth, a depth the lowland's
	// highest ground gives only near the bed, a lower lake, a flood over the mountain and a small map.
	const float size = terrain->terrain_size;
	const Case cases[] = {
		{ -0.55f, 0.9f, size },
		{ -0.55f, 0.0f, size },
		{ -0.55f, 4.64f, size },
		{ -0.55f, 4.66f, size },
		{ -0.55f, 3.0f, size },
		{ -3.0f, 0.9f, size },
		{ 40.0f, 30.0f, size },
		{ -0.55f, 0.9f, 70.0f },
	};
	struct Area {
		float x0, z0, x1, z1, step;
	};
	// The whole map coarsely, then the home lake and its shores finely.
	const Area areas[] = { { -224.0f, -224.0f, 224.0f, 224.0f, 1.73f }, { -62.0f, -18.0f, 36.0f, 112.0f, 0.37f } };
	for (const Case &c : cases) {
		terrain->water_level = c.water_level;
		terrain->terrain_size = c.terrain_size;
		int wrong = 0;
		for (const Area &a : areas) {
			for (float x = a.x0; x <= a.x1; x += a.step) {
				for (float z = a.z0; z <= a.z1; z += a.step) {
					const bool expected = !(terrain->water_level - terrain->height_at(x, z) < c.depth);
					if (terrain_is_deeper_than(*terrain, x, z, c.depth) != expected && wrong++ < 5) {
						ADD_FAILURE() << "(" << x << ", " << z << ") water " << c.water_level << " depth " << c.depth << " size " << c.terrain_size;
					}
				}
			}
		}
		EXPECT_EQ(wrong, 0) << "water " << c.water_level << " depth " << c.depth << " size " << c.terrain_size;
	}
}

// The depth test bounds the lowland from the ranges of its noises: each value noise within 0 and 1 and
// each sum of three octaves within 1.375 / 1.75 of zero, over the map and far outside its hash table.
TEST_F(TerrainQueriesTest, LowlandNoisesStayInsideTheDepthTestsBounds) {
	const float octave_sum_reach = 1.375f / 1.75f + 1e-6f;
	std::mt19937 rng(4711);
	std::uniform_real_distribution<float> spread(-900.0f, 900.0f);
	int outside = 0;
	for (int i = 0; i < 200000; i++) {
		const float x = spread(rng);
		const float z = spread(rng);
		const float noise = TerrainBuilder::value_noise(x, z);
		const float sum = TerrainBuilder::fbm3(x, z);
		if ((!(noise >= 0.0f && noise <= 1.0f) || !(std::fabs(sum) <= octave_sum_reach)) && outside++ < 5) {
			ADD_FAILURE() << "(" << x << ", " << z << ") noise " << noise << " octaves " << sum;
		}
	}
	EXPECT_EQ(outside, 0);
}

// The depth test takes the home lake's mask as whole deep inside its widest disc without working it
// out; wherever it does, the mask must be exactly 1. The points fill the disc's neighbourhood finely,
// so a reach set wider than the warp allows finds a point where the mask is less.
TEST_F(TerrainQueriesTest, HomeLakeIsWholeOnlyWhereTheMaskIs) {
	int whole = 0;
	int wrong = 0;
	for (float x = -40.0f; x <= 12.0f; x += 0.113f) {
		for (float z = 40.0f; z <= 92.0f; z += 0.113f) {
			if (!home_lake_is_whole(x, z)) {
				continue;
			}
			whole++;
			if (home_lake_mask(x, z) != 1.0f && wrong++ < 5) {
				ADD_FAILURE() << "(" << x << ", " << z << ") mask " << home_lake_mask(x, z);
			}
		}
	}
	EXPECT_EQ(wrong, 0);
	// The disc of the second shoal, about 14.6 m across each way at this spacing.
	EXPECT_GT(whole, 40000);
	EXPECT_TRUE(home_lake_is_whole(-14.0f, 66.0f));
	EXPECT_FALSE(home_lake_is_whole(-14.0f, 81.0f));
	EXPECT_FALSE(home_lake_is_whole(-6.0f, 26.0f));
}

// The height field takes the home lake's mask as 0 beyond the reach of its discs and ellipse without
// working it out; wherever it does, the mask must be exactly 0 (a positive zero). The points fill the
// bands about every reach finely, so a reach drawn closer than the warp allows finds a point where the
// mask is more; points too far out for the noises' bound, or not finite, are never taken as dry.
TEST_F(TerrainQueriesTest, HomeLakeIsDryOnlyWhereTheMaskIsZero) {
	const float zero = 0.0f;
	int dry = 0;
	int wrong = 0;
	for (float x = -72.0f; x <= 62.0f; x += 0.113f) {
		for (float z = -26.0f; z <= 122.0f; z += 0.113f) {
			if (!home_lake_is_dry(x, z)) {
				continue;
			}
			dry++;
			const float mask = home_lake_mask(x, z);
			if (std::memcmp(&mask, &zero, sizeof(float)) != 0 && wrong++ < 5) {
				ADD_FAILURE() << "(" << x << ", " << z << ") mask " << mask;
			}
		}
	}
	EXPECT_EQ(wrong, 0);
	EXPECT_GT(dry, 300000);
	const float inf = std::numeric_limits<float>::infinity();
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float points[][2] = { { -14.0f, 66.0f }, { -6.0f, 26.0f }, { 4.0f, 30.0f }, { inf, 0.0f }, { 0.0f, -inf }, { nan, 0.0f }, { 5000.0f, 0.0f }, { 0.0f, -5000.0f } };
	for (const auto &p : points) {
		EXPECT_FALSE(home_lake_is_dry(p[0], p[1])) << p[0] << ", " << p[1];
	}
	EXPECT_TRUE(home_lake_is_dry(150.0f, -150.0f));
}

// Off the mountain the height field leaves its five noises out, where the mountain's weight is exactly 0.
// Heights taken before it did so, on rings about the peak from well inside its edge, where the weight is
// small but still moves the ground, to past it, must come out bit for bit; a skip taken a little inside
// the edge gives other heights there.
TEST_F(TerrainQueriesTest, HeightsAboutTheMountainsEdgeKeepTheirBits) {
	struct Case {
		float x, z;
		uint32_t bits;
	};
	const Case cases[] = {
		{ 171.409515f, 133.140167f, 0x3f02957eu },
		{ 177.141541f, 134.9133f, 0x3fafbe12u },
		{ 179.529877f, 135.6521f, 0x3ff7d93cu },
		{ 180.103088f, 135.829407f, 0x4005c380u },
		{ 180.389679f, 135.91806f, 0x400ae1b2u },
		{ 180.915115f, 136.080597f, 0x40149becu },
		{ 181.010651f, 136.110153f, 0x40166c8eu },
		{ 187.650238f, 138.164017f, 0x4097987du },
		{ 143.060516f, 167.300369f, 0x3e82fa02u },
		{ 145.859894f, 172.6073f, 0x3f26850du },
		{ 147.026291f, 174.818527f, 0x3f800dc5u },
		{ 147.306229f, 175.349228f, 0x3f8c8135u },
		{ 147.446198f, 175.614563f, 0x3f930573u },
		{ 147.702805f, 176.101044f, 0x3f9f7610u },
		{ 147.749466f, 176.189484f, 0x3fa1cbc5u },
		{ 150.992065f, 182.336685f, 0x40377262u },
		{ 98.859848f, 171.409515f, 0x3f0acf48u },
		{ 97.086731f, 177.141541f, 0x3f9e9ac9u },
		{ 96.3479309f, 179.529877f, 0x3fe53f35u },
		{ 96.1706161f, 180.103088f, 0x3ff81da0u },
		{ 96.0819626f, 180.389679f, 0x4000dc34u },
		{ 95.919426f, 180.915115f, 0x4009c6dcu },
		{ 95.8898773f, 181.010651f, 0x400b691eu },
		{ 93.8360138f, 187.650238f, 0x408b1386u },
		{ 64.6996384f, 143.060547f, 0x3eb8e9bau },
		{ 59.392704f, 145.859909f, 0x3eaf9f57u },
		{ 57.1814804f, 147.026306f, 0x3e4ea812u },
		{ 56.6507912f, 147.306244f, 0x3e41c496u },
		{ 56.3854408f, 147.446213f, 0x3e3898f7u },
		{ 55.8989754f, 147.70282f, 0x3e251cf6u },
		{ 55.8105202f, 147.749481f, 0x3e213b3au },
		{ 49.6633224f, 150.992081f, 0x3dd09e20u },
		{ 60.5904732f, 98.8598633f, 0x3f7a6a5au },
		{ 54.8584518f, 97.0867462f, 0x3f4b4e6bu },
		{ 52.4701118f, 96.3479462f, 0x3efe5471u },
		{ 51.8969116f, 96.170639f, 0x3ed8991du },
		{ 51.6103058f, 96.0819855f, 0x3ec52a8fu },
		{ 51.084877f, 95.9194489f, 0x3ea06084u },
		{ 50.9893341f, 95.8898926f, 0x3e9988e8u },
		{ 44.3497467f, 93.8360291f, 0xbdbbff2cu },
		{ 88.9394531f, 64.6996384f, 0x3f1db9b7u },
		{ 86.1400909f, 59.392704f, 0x3ebe37f5u },
		{ 84.9736862f, 57.1814804f, 0x3ecfaf1du },
		{ 84.6937561f, 56.6507912f, 0x3ec5a431u },
		{ 84.5537872f, 56.3854408f, 0x3ebd046fu },
		{ 84.2971802f, 55.8989754f, 0x3eaa03e2u },
		{ 84.2505188f, 55.8105202f, 0x3ea668a7u },
		{ 81.0079193f, 49.6633224f, 0x3efaceeau },
		{ 133.140137f, 60.5904732f, 0x3f08bdaeu },
		{ 134.913254f, 54.8584518f, 0x3eb67cc6u },
		{ 135.652039f, 52.4701118f, 0x3e9a242fu },
		{ 135.829361f, 51.8969116f, 0x3ea4b9deu },
		{ 135.918015f, 51.6103058f, 0x3eac7721u },
		{ 136.080551f, 51.084877f, 0x3ebddf73u },
		{ 136.110107f, 50.9893341f, 0x3ec1680eu },
		{ 138.163971f, 44.3497467f, 0x3f57aa1bu },
		{ 167.300354f, 88.9394379f, 0x3ea3be53u },
		{ 172.607285f, 86.1400757f, 0x3f2ce989u },
		{ 174.818512f, 84.973671f, 0x3f8db72bu },
		{ 175.349197f, 84.6937332f, 0x3f9e27bfu },
		{ 175.614548f, 84.5537643f, 0x3fa6ce42u },
		{ 176.101013f, 84.2971573f, 0x3fb74650u },
		{ 176.189468f, 84.2504959f, 0x3fba5b1au },
		{ 182.33667f, 81.0078964f, 0x40448922u },
	};
	for (const Case &c : cases) {
		const float h = terrain->height_at(c.x, c.z);
		uint32_t bits = 0;
		std::memcpy(&bits, &h, sizeof(bits));
		EXPECT_EQ(bits, c.bits) << c.x << ", " << c.z << ": " << h;
	}
}

// The memo answers as height_at through a run of questions: the same point again, a point one step of
// the float away, and every input of the height field changed in turn at a point where it moves the
// ground, so a memo that missed any change would give the old height.
TEST_F(TerrainQueriesTest, HeightMemoAnswersAsTheFieldAfterEveryChange) {
	struct Case {
		const char *name;
		float x, z;
		std::function<void(TerrainBuilder &)> change;
		bool moves_the_ground;
	};
	const Case cases[] = {
		{ "the same point", 3.25f, -20.5f, [](TerrainBuilder &) {}, false },
		{ "x one step on", std::nextafter(3.25f, 4.0f), -20.5f, [](TerrainBuilder &) {}, false },
		{ "z one step on", 3.25f, std::nextafter(-20.5f, 0.0f), [](TerrainBuilder &) {}, false },
		{ "the map's size", 190.0f, 10.0f, [](TerrainBuilder &t) { t.terrain_size = 420.0f; }, true },
		{ "the water", -102.0f, 30.0f, [](TerrainBuilder &t) { t.water_level = -0.8f; }, true },
		{ "the lake's centre", 9.0f, 35.0f, [](TerrainBuilder &t) { t.lake_center.y = 27.5f; }, true },
		{ "the spawn pad, across", 9.0f, -28.0f, [](TerrainBuilder &t) { t.spawn_pad_center.x = 3.0f; }, true },
		{ "the spawn pad, along", 3.0f, -19.0f, [](TerrainBuilder &t) { t.spawn_pad_center.y = -25.0f; }, true },
		{ "the flat rectangle, across", 87.5f, -40.0f, [](TerrainBuilder &t) { t.flat_rect_center.x = 58.0f; }, true },
		{ "the flat rectangle, along", 58.0f, -59.8f, [](TerrainBuilder &t) { t.flat_rect_center.y = -38.0f; }, true },
		{ "the flat rectangle's width", 85.5f, -38.0f, [](TerrainBuilder &t) { t.flat_rect_half.x = 21.0f; }, true },
		{ "the flat rectangle's depth", 58.0f, -57.8f, [](TerrainBuilder &t) { t.flat_rect_half.y = 13.0f; }, true },
		{ "the flat rectangle's height", 58.0f, -38.0f, [](TerrainBuilder &t) { t.flat_rect_height = 0.3f; }, true },
		{ "the west landing", -12.0f, 27.5f, [](TerrainBuilder &t) { t.bridge_west_x = -24.0f; }, true },
		{ "the east landing", 18.0f, 27.5f, [](TerrainBuilder &t) { t.bridge_east_x = 12.0f; }, true },
		{ "the landings' height", 12.0f, 27.5f, [](TerrainBuilder &t) { t.bridge_landing_height = -0.1f; }, true },
		{ "the disc pad, across", 25.5f, 8.0f, [](TerrainBuilder &t) { t.disc_pad_center.x = 16.0f; }, true },
		{ "the disc pad, along", 16.0f, 21.5f, [](TerrainBuilder &t) { t.disc_pad_center.y = 12.0f; }, true },
		{ "the disc pad's height", 16.0f, 12.0f, [](TerrainBuilder &t) { t.disc_pad_height = 0.6f; }, true },
	};
	HeightMemo memo;
	float x = cases[0].x;
	float z = cases[0].z;
	EXPECT_EQ(memo.height_at(*terrain, x, z), terrain->height_at(x, z));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The point first, then the change: the memo has just answered for the point as it was.
		x = c.x;
		z = c.z;
		const float before = memo.height_at(*terrain, x, z);
		EXPECT_EQ(before, terrain->height_at(x, z));
		c.change(*terrain);
		const float after = terrain->height_at(x, z);
		EXPECT_EQ(memo.height_at(*terrain, x, z), after);
		if (c.moves_the_ground) {
			// Else the case would not show a memo that missed the change.
			EXPECT_NE(after, before);
		}
	}
}

TEST_F(TerrainQueriesTest, StreamAlongRunsFromSourceToMouth) {
	TerrainBuilder::StreamSample source = TerrainBuilder::stream_distance(110, 110);
	EXPECT_EQ(source.along, 0.0f);
	EXPECT_EQ(source.surface, 32.0f);
	TerrainBuilder::StreamSample mouth = TerrainBuilder::stream_distance(18, 56);
	EXPECT_EQ(mouth.along, 1.0f);
	EXPECT_EQ(mouth.distance, 0.0f);
	EXPECT_FLOAT_EQ(mouth.surface, -0.55f);
	// Halfway down the waterfall segment the surface is halfway between 30 and 3.
	EXPECT_NEAR(TerrainBuilder::stream_distance(96, 96).surface, 16.5f, 1e-4f);
}

TEST_F(TerrainQueriesTest, LakeRectAndPathTests) {
	EXPECT_TRUE(terrain->is_in_lake(16, 56, 0));
	EXPECT_FALSE(terrain->is_in_lake(60, -40, 0));
	// A larger margin only adds points.
	EXPECT_FALSE(terrain->is_in_lake(49, 56, 0));
	EXPECT_TRUE(terrain->is_in_lake(49, 56, 2));

	EXPECT_TRUE(terrain->is_in_flat_rect(60, -40));
	EXPECT_FALSE(terrain->is_in_flat_rect(84, -40)); // exactly on the border
	EXPECT_FALSE(terrain->is_in_flat_rect(60, -25));
	EXPECT_TRUE(terrain->is_in_flat_rect(83.9f, -25.1f));

	EXPECT_FLOAT_EQ(terrain->distance_to_path(0, -28), 0.0f);
	EXPECT_FLOAT_EQ(terrain->distance_to_path(15.5f, 11.5f), 0.0f);
	EXPECT_FLOAT_EQ(terrain->distance_to_path(-21, 26), 0.0f);
	// Beyond a segment's end: the distance to that end point.
	EXPECT_NEAR(terrain->distance_to_path(15.5f + 3.0f, 11.5f + 4.0f), 5.0f, 1e-4f);

	EXPECT_NEAR(terrain->slope_at(60, -40), 0.0f, 1e-4f);
	EXPECT_GT(terrain->slope_at(100, 100), 0.0f);
}

TEST_F(TerrainQueriesTest, BushesAndMushrooms) {
	EXPECT_FALSE(terrain->is_in_bush(0, 0, 0));
	EXPECT_FALSE(terrain->is_near_mushroom(Vector3(), 1.6f));
	terrain->bush_volumes.push_back({ 0.0f, 1.0f, 0.0f, 0.5f, 0.72f });
	EXPECT_TRUE(terrain->is_in_bush(0.5f, 0.0f, 1.0f)); // on the rim counts as inside
	EXPECT_FALSE(terrain->is_in_bush(0.51f, 0.0f, 1.0f));
	EXPECT_TRUE(terrain->is_in_bush(0.0f, 0.0f, 0.75f));
	EXPECT_FALSE(terrain->is_in_bush(0.0f, 0.0f, 0.74f));
	EXPECT_TRUE(terrain->is_in_bush(0.0f, 0.0f, 2.06f));
	EXPECT_FALSE(terrain->is_in_bush(0.0f, 0.0f, 2.09f));
	EXPECT_TRUE(bool(terrain->call("is_in_bush", 0.0f, 0.0f, 1.0f)));

	terrain->mushroom_spots.push_back(Vector3(0, 1, 0));
	EXPECT_TRUE(terrain->is_near_mushroom(Vector3(0, 1.5f, 1), 1.35f));
	EXPECT_FALSE(terrain->is_near_mushroom(Vector3(0, 1, 1.5f), 1.5f)); // exactly at the radius is outside
	EXPECT_FALSE(terrain->is_near_mushroom(Vector3(0, 2.7f, 0), 1.6f));
}

namespace {

using Bush = TerrainBuilder::BushVolume;

// Every volume asked in turn, as is_in_bush answers without its filing by cells.
bool in_any_bush(const std::vector<Bush> &p_volumes, float p_x, float p_z, float p_y) {
	for (const Bush &b : p_volumes) {
		const float dx = p_x - b.x;
		const float dz = p_z - b.z;
		if (dx * dx + dz * dz <= b.radius * b.radius && p_y >= b.base_y - 0.25f && p_y <= b.base_y + b.height + 0.35f) {
			return true;
		}
	}
	return false;
}

} // namespace

// The volumes are filed by cells once and filed again whenever the list changes: each change is made
// right after a question that filed the list as it was.
TEST_F(TerrainQueriesTest, BushFilingFollowsEveryChangeOfTheList) {
	struct Case {
		const char *name;
		std::function<void(std::vector<Bush> &)> change;
		float x, z, y;
		bool inside;
	};
	const Case cases[] = {
		{ "unchanged", [](std::vector<Bush> &) {}, 0.2f, 0.0f, 1.0f, true },
		{ "a volume added far off", [](std::vector<Bush> &r_v) { r_v.push_back({ 40.0f, 1.0f, -30.0f, 0.6f, 0.7f }); }, 40.3f, -30.0f, 1.2f, true },
		{ "a volume moved in place", [](std::vector<Bush> &r_v) { r_v[0].x = 25.0f; }, 25.0f, 0.0f, 1.0f, true },
		{ "where it stood before the move", [](std::vector<Bush> &r_v) { r_v[0].x = 25.0f; }, 0.0f, 0.0f, 1.0f, false },
		{ "a radius grown in place", [](std::vector<Bush> &r_v) { r_v[1].radius = 3.0f; }, 14.9f, 5.0f, 0.5f, true },
		{ "a base raised in place", [](std::vector<Bush> &r_v) { r_v[0].base_y = 3.0f; }, 0.0f, 0.0f, 1.0f, false },
		{ "the list emptied", [](std::vector<Bush> &r_v) { r_v.clear(); }, 0.0f, 0.0f, 1.0f, false },
		{ "emptied and filled again to the same length elsewhere",
				[](std::vector<Bush> &r_v) {
					r_v.clear();
					r_v.push_back({ -60.0f, 0.0f, 70.0f, 1.0f, 1.0f });
					r_v.push_back({ -61.0f, 0.0f, 70.0f, 1.0f, 1.0f });
				},
				-61.5f, 70.0f, 0.5f, true },
		{ "one volume over the whole map", [](std::vector<Bush> &r_v) { r_v.push_back({ 0.0f, -100.0f, 0.0f, 1000.0f, 1.0f }); }, 300.0f, -250.0f, -99.0f, true },
		{ "a volume that is not a number", [](std::vector<Bush> &r_v) { r_v.push_back({ std::nanf(""), 0.0f, 0.0f, 1.0f, 1.0f }); }, 0.2f, 0.0f, 1.0f, true },
		{ "a point beyond every volume", [](std::vector<Bush> &) {}, 500.0f, 500.0f, 1.0f, false },
		{ "a point that is not a number", [](std::vector<Bush> &) {}, std::nanf(""), 0.0f, 1.0f, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		terrain->bush_volumes = { { 0.0f, 1.0f, 0.0f, 0.5f, 0.72f }, { 12.0f, 0.0f, 5.0f, 0.8f, 1.0f } };
		terrain->is_in_bush(c.x, c.z, c.y);
		c.change(terrain->bush_volumes);
		EXPECT_EQ(terrain->is_in_bush(c.x, c.z, c.y), c.inside);
		EXPECT_EQ(in_any_bush(terrain->bush_volumes, c.x, c.z, c.y), c.inside);
	}
}

// Filed by cells, the volumes answer as each volume asked in turn does: on and just beyond every rim,
// at cell corners and at random, among a crowd of volumes of every size.
TEST_F(TerrainQueriesTest, BushFilingAnswersAsEveryVolumeAskedInTurn) {
	std::mt19937 rng(20261228u);
	std::uniform_real_distribution<float> place(-90.0f, 90.0f);
	std::uniform_real_distribution<float> size(0.05f, 6.0f);
	std::vector<Bush> &volumes = terrain->bush_volumes;
	for (int i = 0; i < 400; i++) {
		volumes.push_back({ place(rng), 0.5f * place(rng) / 90.0f, place(rng), size(rng), size(rng) });
	}
	std::vector<Vector3> points;
	for (const Bush &b : volumes) {
		const float y = b.base_y + 0.5f * b.height;
		for (float x : { b.x + b.radius, b.x - b.radius }) {
			points.push_back(Vector3(x, y, b.z));
			points.push_back(Vector3(std::nextafter(x, x > b.x ? 1e9f : -1e9f), y, b.z));
		}
		for (float z : { b.z + b.radius, b.z - b.radius }) {
			points.push_back(Vector3(b.x, y, z));
			points.push_back(Vector3(b.x, y, std::nextafter(z, z > b.z ? 1e9f : -1e9f)));
		}
	}
	for (float x = -96.0f; x <= 96.0f; x += 4.0f) {
		for (float z = -96.0f; z <= 96.0f; z += 4.0f) {
			points.push_back(Vector3(x, 0.2f, z));
		}
	}
	for (int i = 0; i < 20000; i++) {
		points.push_back(Vector3(1.1f * place(rng), place(rng) / 60.0f, 1.1f * place(rng)));
	}
	int inside = 0;
	for (const Vector3 &p : points) {
		const bool expected = in_any_bush(volumes, p.x, p.z, p.y);
		inside += expected;
		ASSERT_EQ(terrain->is_in_bush(p.x, p.z, p.y), expected) << p.x << ", " << p.z << ", " << p.y;
	}
	EXPECT_GT(inside, 1000);
}

TEST_F(TerrainQueriesTest, FrozenWaterFollowsTheSkyAndTheIce) {
	// Without a sky nothing is frozen.
	EXPECT_FALSE(terrain->is_on_frozen_lake(92, 92, 3.0f));

	SkyCycle *sky = memnew(SkyCycle);
	sky->set_name("SkyCycle");
	scene_root()->add_child(sky);
	scene_root()->add_child(terrain);

	sky->snow_amount = 0.19f;
	EXPECT_FALSE(terrain->is_on_frozen_lake(92, 92, 3.0f));
	sky->snow_amount = 0.2f;
	struct Case {
		float y;
		bool frozen;
	};
	for (const Case &c : { Case{ 2.6f, true }, Case{ 3.85f, true }, Case{ 2.59f, false }, Case{ 3.86f, false } }) {
		EXPECT_EQ(terrain->is_on_frozen_lake(92, 92, c.y), c.frozen) << c.y;
	}

	// Lake ice needs the ice flag and water deeper than 0.12 m.
	EXPECT_FALSE(terrain->is_on_frozen_lake(16, 56, -0.5f));
	IceSurface *ice = Object::cast_to<IceSurface>(sky->get_node_or_null(NodePath("IceSurface")));
	ASSERT_NE(ice, nullptr);
	ice->set_ice_active(true);
	for (const Case &c : { Case{ -0.9f, true }, Case{ 0.05f, true }, Case{ -1.0f, false }, Case{ 0.15f, false } }) {
		EXPECT_EQ(terrain->is_on_frozen_lake(16, 56, c.y), c.frozen) << c.y;
	}
	EXPECT_TRUE(bool(terrain->call("is_on_frozen_lake", 16.0f, 56.0f, -0.5f)));
	// Dry ground is never lake ice.
	EXPECT_FALSE(terrain->is_on_frozen_lake(0, -28, -0.5f));
}

TEST_F(TerrainQueriesTest, AFreedSkyOrIceIsLetGoAndTheNextOneFound) {
	scene_root()->add_child(terrain);
	auto add_frozen_sky = [&]() {
		SkyCycle *sky = memnew(SkyCycle);
		sky->set_name("SkyCycle");
		scene_root()->add_child(sky);
		sky->snow_amount = 0.8f;
		return sky;
	};
	SkyCycle *sky = add_frozen_sky();
	IceSurface *ice = Object::cast_to<IceSurface>(sky->get_node_or_null(NodePath("IceSurface")));
	ASSERT_NE(ice, nullptr);
	ice->set_ice_active(true);
	ASSERT_TRUE(terrain->is_on_frozen_lake(16, 56, -0.5f));

	// The ice goes first, then the sky: the terrain must not read either through what it kept.
	sky->remove_child(ice);
	memdelete(ice);
	EXPECT_FALSE(terrain->is_on_frozen_lake(16, 56, -0.5f));
	EXPECT_TRUE(terrain->is_on_frozen_lake(92, 92, 3.0f));
	scene_root()->remove_child(sky);
	memdelete(sky);
	EXPECT_EQ(terrain->sky_cycle, nullptr);
	EXPECT_FALSE(terrain->is_on_frozen_lake(92, 92, 3.0f));
	terrain->update_materials();

	SkyCycle *next = add_frozen_sky();
	Object::cast_to<IceSurface>(next->get_node_or_null(NodePath("IceSurface")))->set_ice_active(true);
	EXPECT_TRUE(terrain->is_on_frozen_lake(16, 56, -0.5f));
	EXPECT_EQ(terrain->sky_cycle, next);
}

// The value noise, straight from its formula: the hash of each corner through the sine.
static float reference_value_noise(float p_x, float p_z) {
	auto fract = [](float v) { return v - std::floor(v); };
	auto hash = [&](float a, float b) { return fract(std::sin(127.1f * a + 311.7f * b) * 43758.5453f); };
	auto lerp = [](float a, float b, float w) { return a + (b - a) * w; };
	float ix = std::floor(p_x);
	float iz = std::floor(p_z);
	float fx = p_x - ix;
	float fz = p_z - iz;
	float u = fx * fx * (3.0f - 2.0f * fx);
	float v = fz * fz * (3.0f - 2.0f * fz);
	float p = lerp(hash(ix, iz), hash(ix + 1.0f, iz), u);
	float q = lerp(hash(ix, iz + 1.0f), hash(ix + 1.0f, iz + 1.0f), u);
	return lerp(p, q, v);
}

TEST_F(TerrainQueriesTest, ValueNoiseGivesTheFormulasBitsInsideAndOutsideItsTable) {
	// Inside the cached lattice, across its edges (±256) and well outside it.
	const float spans[] = { 3.7f, 250.3f, 257.9f, 900.0f };
	for (float span : spans) {
		for (int i = 0; i < 4000; i++) {
			const float x = span * (2.0f * float((i * 7919) % 4000) / 4000.0f - 1.0f);
			const float z = span * (2.0f * float((i * 104729) % 4000) / 4000.0f - 1.0f) + 0.37f;
			const float got = TerrainBuilder::value_noise(x, z);
			const float want = reference_value_noise(x, z);
			ASSERT_EQ(std::memcmp(&got, &want, sizeof(float)), 0) << x << ", " << z;
		}
	}
	const float edges[][2] = { { -256.0f, -256.0f }, { 254.5f, 254.5f }, { 255.5f, 0.0f }, { -256.5f, 3.0f } };
	for (const auto &p : edges) {
		const float got = TerrainBuilder::value_noise(p[0], p[1]);
		const float want = reference_value_noise(p[0], p[1]);
		EXPECT_EQ(std::memcmp(&got, &want, sizeof(float)), 0) << p[0] << ", " << p[1];
	}
}

TEST_F(TerrainQueriesTest, ValueNoiseGivesTheFormulasBitsAtItsTablesEdges) {
	// The table's first and last cells and the cells just beyond them, on each axis.
	const float first = float(terrain_noise::HASH_TABLE_MIN);
	const float last = float(terrain_noise::HASH_TABLE_MIN + terrain_noise::HASH_TABLE_SIDE - 1);
	const float points[][2] = {
		{ first, first },
		{ first + 0.5f, 0.25f },
		{ first - 0.5f, 0.25f },
		{ -3.0f, first - 0.001f },
		{ last - 0.5f, last - 0.5f },
		{ last + 0.5f, 7.0f },
		{ 7.0f, last - 0.25f },
		{ 7.0f, last + 0.25f },
		{ last, first },
	};
	for (const auto &p : points) {
		const float got = TerrainBuilder::value_noise(p[0], p[1]);
		const float want = reference_value_noise(p[0], p[1]);
		EXPECT_EQ(std::memcmp(&got, &want, sizeof(float)), 0) << p[0] << ", " << p[1];
	}
}
